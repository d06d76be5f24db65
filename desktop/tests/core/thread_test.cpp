#include "skiff/core/thread.hpp"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#endif

namespace skiff {
namespace {

TEST(RunOnNewThread, RunsNamedWithTheRequestedStackAndWaits) {
  std::string name;
  std::size_t stack = 0;
  bool ran = false;
  auto done = run_on_new_thread("context-test", 8 * 1024 * 1024, [&] {
    name = current_thread_name();
    ran = true;
#ifndef _WIN32
    pthread_attr_t attr;
    pthread_getattr_np(pthread_self(), &attr);
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
#else
    ULONG_PTR low = 0, high = 0;
    GetCurrentThreadStackLimits(&low, &high);
    stack = high - low;
#endif
  });
  EXPECT_TRUE(done) << done.error();
  EXPECT_TRUE(ran);
  EXPECT_EQ(name, "context-test");
  EXPECT_GE(stack, 8u * 1024 * 1024);
}

TEST(RunOnNewThread, ReportsAStackThatCannotBeReserved) {
  auto done = run_on_new_thread("huge", std::size_t(1) << 62, [] {});
  ASSERT_FALSE(done);
  EXPECT_TRUE(done.error().starts_with("unable to create thread with ")) << done.error();
}

}  // namespace
}  // namespace skiff
