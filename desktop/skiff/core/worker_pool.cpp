#include "skiff/core/worker_pool.hpp"

#include <exception>

#include "skiff/core/thread.hpp"

namespace skiff {

namespace {

void run(const std::function<void()>& task, const WorkerPool::FailureSink& failed) {
  try {
    task();
  } catch (const std::exception& error) {
    failed(error.what());
  }
}

}  // namespace

WorkerPool::WorkerPool(std::size_t threads) {
  for (std::size_t i = 0; i < threads; ++i) {
    threads_.emplace_back([this, i] {
      set_current_thread_name("skiff-worker-" + std::to_string(i));
      prepare_thread_for_overflow_report();
      work();
    });
  }
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& thread : threads_) thread.join();
}

void WorkerPool::submit(std::function<void()> task, FailureSink failed) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back({std::move(task), std::move(failed)});
  }
  wake_.notify_one();
}

void WorkerPool::work() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    run(job.task, job.failed);
  }
}

}  // namespace skiff
