// Allocation failures end the program with a one-line report that names the size, instead of
// an exception nobody can handle. Every replaceable form of operator new is defined here, so
// that none of them falls back to the library's own, which throws or returns null: the aligned
// forms, the array forms and the nothrow forms all end in the same report.
#include <cstdlib>
#include <new>

#include "skiff/core/fatal.hpp"

#ifdef _WIN32
#include <malloc.h>
#endif

namespace {

void* aligned_block(std::size_t bytes, std::align_val_t alignment) {
  const auto align = static_cast<std::size_t>(alignment);
#ifdef _WIN32
  return _aligned_malloc(bytes ? bytes : 1, align);
#else
  void* block = nullptr;
  // posix_memalign wants a multiple of the pointer size.
  const std::size_t at_least = align < sizeof(void*) ? sizeof(void*) : align;
  return posix_memalign(&block, at_least, bytes ? bytes : 1) == 0 ? block : nullptr;
#endif
}

void free_aligned(void* block) {
#ifdef _WIN32
  _aligned_free(block);
#else
  std::free(block);
#endif
}

}  // namespace

void* operator new(std::size_t bytes) {
  if (void* block = std::malloc(bytes ? bytes : 1)) return block;
  skiff::report_out_of_memory(bytes);
}

void* operator new[](std::size_t bytes) {
  return ::operator new(bytes);
}

void* operator new(std::size_t bytes, std::align_val_t alignment) {
  if (void* block = aligned_block(bytes, alignment)) return block;
  skiff::report_out_of_memory(bytes);
}

void* operator new[](std::size_t bytes, std::align_val_t alignment) {
  return ::operator new(bytes, alignment);
}

// The nothrow forms never return null: running out of memory is no condition to recover from.
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
  return ::operator new(bytes);
}

void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept {
  return ::operator new(bytes);
}

void* operator new(std::size_t bytes, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return ::operator new(bytes, alignment);
}

void* operator new[](std::size_t bytes, std::align_val_t alignment,
                     const std::nothrow_t&) noexcept {
  return ::operator new(bytes, alignment);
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
void operator delete(void* block, const std::nothrow_t&) noexcept {
  std::free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
  std::free(block);
}

void operator delete(void* block, std::align_val_t) noexcept {
  free_aligned(block);
}
void operator delete[](void* block, std::align_val_t) noexcept {
  free_aligned(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
  free_aligned(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
  free_aligned(block);
}
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
  free_aligned(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
  free_aligned(block);
}
