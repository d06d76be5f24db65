#include "skiff/core/worker_pool.hpp"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#endif

namespace skiff {
namespace {

TEST(WorkerPool, ATaskThatThrowsHandsItsTextToItsFailureSinkAndTheWorkerGoesOn) {
  WorkerPool pool(1);
  std::promise<std::pair<std::thread::id, std::string>> failure;
  pool.submit([] { throw std::runtime_error("the file manager is gone"); },
              [&failure](std::string text) {
                failure.set_value({std::this_thread::get_id(), std::move(text)});
              });
  auto [thread, text] = failure.get_future().get();
  EXPECT_EQ(text, "the file manager is gone");
  EXPECT_NE(thread, std::this_thread::get_id());

  // The same worker runs the next task; a task that ends normally never reaches its sink.
  std::promise<std::thread::id> ran;
  pool.submit([&ran] { ran.set_value(std::this_thread::get_id()); },
              [](std::string text) { ADD_FAILURE() << text; });
  EXPECT_EQ(ran.get_future().get(), thread);
}

#ifdef _WIN32
// Under Wine an overflow is reported even without the reserve, so the reserve itself is checked:
// Windows runs the reporter of a worker's overflow in what the worker kept back for it.
TEST(WorkerPool, WorkersKeepTheStackReserveForTheOverflowReport) {
  WorkerPool pool(1);
  std::promise<ULONG> reserve;
  pool.submit(
      [&reserve] {
        ULONG current = 0;  // 0 asks for the present value without changing it
        SetThreadStackGuarantee(&current);
        reserve.set_value(current);
      },
      [](std::string text) { ADD_FAILURE() << text; });
  EXPECT_GE(reserve.get_future().get(), 20480u);
}
#endif

}  // namespace
}  // namespace skiff
