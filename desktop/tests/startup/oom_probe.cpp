// Asks for more memory than any system can give.
#include <cstddef>
#include <cstdio>
#include <vector>

int main(int argc, char**) {
  // The size depends on argc so that the compiler cannot reason the allocation away.
  std::size_t bytes = (std::size_t(1) << 60) + std::size_t(argc);
  std::vector<char> block(bytes);
  std::printf("%zu\n", block.size());
}
