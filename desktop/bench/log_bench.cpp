// Microbenchmarks of the diagnostics log on the calling (window) thread: formatting a line and
// queueing it for the writer thread, and the admission check's refused-call line under a flood.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "access/call_log.hpp"
#include "skiff/core/log/logger.hpp"

namespace {

constexpr std::string_view kText =
    "navigation to https://erp.corvanta.com/orders/42 failed: cannot connect (web error status 12)";

class TempFolder {
 public:
  TempFolder()
      : path_(std::filesystem::temp_directory_path() /
              ("skiff-log-bench-" + std::to_string(std::random_device{}()))) {}
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// One line as a caller pays for it: time stamp, formatting, the queue's lock. Every 1,000 lines
// the (untimed) wait for the writer keeps the queue from filling, so no line is dropped unseen.
void BM_LogLine(benchmark::State& state) {
  TempFolder folder;
  skiff::log::RotatingFile file(folder.path().string(), "bench");
  if (!file.open()) {
    state.SkipWithError("the log file cannot be opened");
    return;
  }
  skiff::log::Logger logger(std::move(file));
  std::int64_t lines = 0;
  for (auto _ : state) {
    logger.write(skiff::log::Level::warn, "navigation", kText);
    if (++lines % 1000 == 0) {
      state.PauseTiming();
      logger.flush();
      state.ResumeTiming();
    }
  }
  logger.flush();
  state.SetItemsProcessed(lines);
}
BENCHMARK(BM_LogLine);

// A page refusing itself calls in a loop: the count and the rate limit, past the burst.
void BM_RefusedCallLineFlood(benchmark::State& state) {
  corvanta::access::CallLog log;
  const auto origin = *skiff::Url::parse("https://erp.corvanta.com/");
  const skiff::WebviewLabel caller{"main", "main"};
  for (auto _ : state) log.refused("plugin:opener|open_path", origin, caller);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RefusedCallLineFlood);

}  // namespace
