// Allocation failures end the program with a one-line report that names the size, instead of
// an exception nobody can handle.
#include <cstdlib>
#include <new>

#include "skiff/core/fatal.hpp"

void* operator new(std::size_t bytes) {
  if (void* block = std::malloc(bytes ? bytes : 1)) return block;
  skiff::report_out_of_memory(bytes);
}

void* operator new[](std::size_t bytes) {
  return ::operator new(bytes);
}

void operator delete(void* block) noexcept {
  std::free(block);
}
void operator delete[](void* block) noexcept {
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
  std::free(block);
}
