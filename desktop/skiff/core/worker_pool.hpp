#pragma once
// The shell's worker threads, which run asynchronous commands.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace skiff {

class WorkerPool {
 public:
  // Receives the text of the exception that ended a task.
  using FailureSink = std::function<void(std::string text)>;

  explicit WorkerPool(std::size_t threads = 2);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Runs `task` on a worker thread. A task that throws a std::exception hands its text to
  // `failed` (on the same worker thread) and the worker goes on with the next task.
  void submit(std::function<void()> task, FailureSink failed);

 private:
  struct Job {
    std::function<void()> task;
    FailureSink failed;
  };

  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace skiff
