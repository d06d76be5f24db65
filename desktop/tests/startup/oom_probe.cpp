// Asks for more memory than any system can give, through the form of allocation named by the
// argument: "vector" (a container), or one of the replaceable forms of operator new.
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

int main(int argc, char** argv) {
  // The size depends on argc so that the compiler cannot reason the allocation away.
  const std::size_t bytes = (std::size_t(1) << 60) + std::size_t(argc);
  const std::align_val_t alignment{64};
  const char* form = argc > 1 ? argv[1] : "vector";
  void* block = nullptr;
  if (std::strcmp(form, "vector") == 0) {
    std::vector<char> container(bytes);
    std::printf("%zu\n", container.size());
    return 0;
  } else if (std::strcmp(form, "new") == 0) {
    block = ::operator new(bytes);
  } else if (std::strcmp(form, "new[]") == 0) {
    block = ::operator new[](bytes);
  } else if (std::strcmp(form, "aligned") == 0) {
    block = ::operator new(bytes, alignment);
  } else if (std::strcmp(form, "aligned[]") == 0) {
    block = ::operator new[](bytes, alignment);
  } else if (std::strcmp(form, "nothrow") == 0) {
    block = ::operator new(bytes, std::nothrow);
  } else if (std::strcmp(form, "nothrow[]") == 0) {
    block = ::operator new[](bytes, std::nothrow);
  } else if (std::strcmp(form, "aligned-nothrow") == 0) {
    block = ::operator new(bytes, alignment, std::nothrow);
  } else if (std::strcmp(form, "aligned-nothrow[]") == 0) {
    block = ::operator new[](bytes, alignment, std::nothrow);
  } else {
    return 2;
  }
  // Reaching this line is the fault: the allocation came back, null or not.
  std::printf("%p\n", block);
  return 0;
}
