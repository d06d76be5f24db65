// Overflows the stack of a thread prepared the way the shell prepares its threads: the main
// thread ("main"), a thread of ours ("thread") or a worker of the shell's pool ("worker").
#include <cstdio>
#include <cstring>

#include "skiff/core/thread.hpp"
#include "skiff/core/worker_pool.hpp"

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
  const char* where = argc > 1 ? argv[1] : "thread";
  if (std::strcmp(where, "main") == 0) return recurse(0, limit);
  if (std::strcmp(where, "worker") == 0) {
    skiff::WorkerPool pool(1);
    pool.submit([limit] { std::printf("%d\n", recurse(0, limit)); }, [](std::string) {});
    return 0;  // the pool waits for its task
  }
  auto ran = skiff::run_on_new_thread("deep-worker", 1 << 20,
                                      [limit] { std::printf("%d\n", recurse(0, limit)); });
  return ran ? 0 : 2;
}
