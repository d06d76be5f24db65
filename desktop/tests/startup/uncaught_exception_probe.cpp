// Throws an exception that nothing catches, on the thread named by the argument: "main", a
// thread of ours ("thread"), or a worker of the shell's pool ("worker", whose tasks answer
// standard exceptions themselves, so it throws one that is not).
#include <cstring>
#include <future>
#include <stdexcept>

#include "skiff/core/thread.hpp"
#include "skiff/core/worker_pool.hpp"

namespace {

struct NotAStandardException {};

[[noreturn]] void fail() {
  throw std::runtime_error("the probe's own failure");
}

}  // namespace

int main(int argc, char** argv) {
  skiff::prepare_main_thread();
  const char* where = argc > 1 ? argv[1] : "main";
  if (std::strcmp(where, "main") == 0) fail();
  if (std::strcmp(where, "thread") == 0) {
    auto ran = skiff::run_on_new_thread("probe-thread", 1 << 20, [] { fail(); });
    return ran ? 0 : 2;
  }
  if (std::strcmp(where, "worker") == 0) {
    skiff::WorkerPool pool(1);
    std::promise<void> never;
    pool.submit([] { throw NotAStandardException{}; }, [](std::string) {});
    never.get_future().wait();
  }
  return 2;
}
