// Overflows the stack of a thread prepared the way start-up prepares its threads: a thread of
// ours, or the main thread when the argument is "main".
#include <cstdio>
#include <cstring>

#include "skiff/core/thread.hpp"

namespace {
// The depth check keeps the compiler from proving the recursion endless; it never ends early.
int recurse(int depth, int limit) {
  volatile char frame[4096];
  frame[0] = char(depth);
  if (depth == limit) return frame[0];
  return recurse(depth + 1, limit) + frame[0];
}
}  // namespace

int main(int argc, char** argv) {
  skiff::prepare_main_thread();
  int limit = argc > 1000 ? 1 : -1;
  if (argc > 1 && std::strcmp(argv[1], "main") == 0) return recurse(0, limit);
  auto error = skiff::run_on_new_thread("deep-worker", 1 << 20,
                                        [limit] { std::printf("%d\n", recurse(0, limit)); });
  return error ? 2 : 0;
}
