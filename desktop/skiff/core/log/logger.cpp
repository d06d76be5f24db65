#include "skiff/core/log/logger.hpp"

#include "skiff/core/diagnostic_output.hpp"
#include "skiff/core/thread.hpp"

namespace skiff::log {

Logger::Logger(RotatingFile file) : file_(std::move(file)) {
  writer_ = std::thread([this] {
    set_current_thread_name("log-writer");
    prepare_thread_for_overflow_report();
    run();
  });
}

Logger::~Logger() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  writer_.join();
}

void Logger::write(Level level, std::string_view subject, std::string_view text) noexcept {
  try {
    std::string line = format_line(now_unix_millis(), level, subject, text);
    bool was_empty = false;
    {
      std::lock_guard lock(mutex_);
      if (queue_.size() >= kMaxQueued) {
        ++dropped_;
        return;
      }
      was_empty = queue_.empty();
      queue_.push_back(std::move(line));
      ++queued_total_;
    }
    // The writer sleeps only on an empty queue.
    if (was_empty) wake_.notify_one();
  } catch (...) {
    // A line that cannot be made is a line less in the log; the caller runs on.
  }
}

void Logger::flush() noexcept {
  try {
    std::unique_lock lock(mutex_);
    const std::uint64_t target = queued_total_;
    written_.wait(lock, [&] { return written_total_ >= target || stopping_; });
  } catch (...) {
  }
}

std::vector<std::string> Logger::take_queued_for_fatal_report() noexcept {
  std::vector<std::string> taken;
  if (std::this_thread::get_id() == writer_.get_id()) return taken;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (std::chrono::steady_clock::now() < deadline) {
    std::unique_lock lock(mutex_, std::try_to_lock);
    if (lock.owns_lock() && !writing_.load()) {
      taken.swap(queue_);
      written_total_ += taken.size();
      return taken;
    }
    if (lock.owns_lock()) lock.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return taken;
}

void Logger::run() {
  std::vector<std::string> batch;
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [&] { return !queue_.empty() || stopping_; });
    if (queue_.empty() && stopping_) break;
    batch.swap(queue_);
    const std::uint64_t dropped = dropped_;
    dropped_ = 0;
    writing_.store(true);
    lock.unlock();
    write_batch(batch, dropped);
    writing_.store(false);
    const std::uint64_t count = batch.size();
    batch.clear();
    lock.lock();
    written_total_ += count;
    written_.notify_all();
  }
  written_.notify_all();
}

void Logger::write_batch(std::vector<std::string>& batch, std::uint64_t dropped) {
  bool refused = false;
  file_.follow_rotation();
  if (dropped > 0) {
    refused |= !file_.write(format_line(
        now_unix_millis(), Level::warn, "log",
        std::to_string(dropped) + " lines dropped: more were waiting than the log keeps"));
  }
  for (const std::string& line : batch) refused |= !file_.write(line);
  if (refused && !disk_refused_) {
    disk_refused_ = true;
    write_diagnostic(
        "Skiff: the log file could not be written (disk full or not writable); "
        "the client runs on without it\n");
  }
}

}  // namespace skiff::log
