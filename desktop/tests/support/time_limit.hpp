#pragma once
// A time limit on each test suite's set-up and on each test of a test program. A test that waits
// for ever (in the shell's own waits too, which no test can bound) ends the program with a line
// naming it and what it said it waited for, instead of running into the suite's time-out with
// nothing said.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace skiff::testing {

class TimeLimit final : public ::testing::EmptyTestEventListener {
 public:
  // Installs the limit on the program's tests, once; call before the tests run.
  static void install(std::chrono::seconds limit) {
    static const bool installed = [limit] {
      // The listener list owns the listener; the watch outlives it, for the watching thread.
      ::testing::UnitTest::GetInstance()->listeners().Append(new TimeLimit(*new Watch(limit)));
      return true;
    }();
    (void)installed;
  }

 private:
  struct Watch {
    explicit Watch(std::chrono::seconds limit) : limit(limit) {
      std::thread([this] { run(); }).detach();
    }

    void arm(std::string name) {
      std::lock_guard lock(mutex);
      running = std::move(name);
      deadline = std::chrono::steady_clock::now() + limit;
      changed.notify_one();
    }

    void run() {
      std::unique_lock lock(mutex);
      for (;;) {
        if (running.empty()) {
          changed.wait(lock);
          continue;
        }
        const auto armed = deadline;
        if (changed.wait_until(lock, armed) == std::cv_status::timeout && armed == deadline &&
            !running.empty()) {
          std::fprintf(stderr, "\n%s did not finish within %lld s\n", running.c_str(),
                       static_cast<long long>(limit.count()));
          std::fflush(stdout);
          std::fflush(stderr);
          std::_Exit(1);
        }
      }
    }

    const std::chrono::seconds limit;
    std::mutex mutex;
    std::condition_variable changed;
    std::string running;
    std::chrono::steady_clock::time_point deadline;
  };

  explicit TimeLimit(Watch& watch) : watch_(watch) {}

  void OnTestSuiteStart(const ::testing::TestSuite& suite) override {
    watch_.arm(std::string(suite.name()) + "'s set-up");
  }
  void OnTestStart(const ::testing::TestInfo& test) override {
    watch_.arm(std::string(test.test_suite_name()) + "." + test.name());
  }
  void OnTestEnd(const ::testing::TestInfo&) override { watch_.arm({}); }
  void OnTestSuiteEnd(const ::testing::TestSuite&) override { watch_.arm({}); }

  Watch& watch_;
};

}  // namespace skiff::testing
