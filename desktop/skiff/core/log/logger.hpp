#pragma once
// The logger: callers format their line and queue it; a writer thread of its own takes the queue
// and writes it to the rotating file. No caller ever waits for the disk, and nothing throws.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "skiff/core/log/line.hpp"
#include "skiff/core/log/rotating_file.hpp"

namespace skiff::log {

class Logger {
 public:
  // `file` is open.
  explicit Logger(RotatingFile file);
  ~Logger();
  Logger(const Logger&) = delete;
  Logger& operator=(const Logger&) = delete;

  void write(Level level, std::string_view subject, std::string_view text) noexcept;
  // Waits until every line queued so far is on disk, or the disk refused it.
  void flush() noexcept;
  // For the fatal path: waits (a bounded time, and never on the writer thread itself, which may
  // be the failing one) until the writer has no batch in hand, then takes the lines still queued.
  std::vector<std::string> take_queued_for_fatal_report() noexcept;

  const RotatingFile& file() const { return file_; }

  // At most this many lines wait; beyond it lines are dropped and counted.
  static constexpr std::size_t kMaxQueued = 10000;

 private:
  void run();
  void write_batch(std::vector<std::string>& batch, std::uint64_t dropped);

  RotatingFile file_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable written_;
  std::vector<std::string> queue_;
  std::uint64_t queued_total_ = 0;
  std::uint64_t written_total_ = 0;
  std::uint64_t dropped_ = 0;
  bool stopping_ = false;
  bool disk_refused_ = false;  // told once on standard error
  std::atomic<bool> writing_{false};
  std::thread writer_;
};

}  // namespace skiff::log
