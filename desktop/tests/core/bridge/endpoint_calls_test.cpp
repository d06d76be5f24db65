// The record of the calls the endpoint took: a call is its web view's, document's and
// callback's, and the record keeps only the newest ones.
#include "skiff/core/bridge/endpoint_calls.hpp"

#include <gtest/gtest.h>

namespace skiff::bridge {
namespace {

CallRequest call(std::string document, std::uint32_t callback) {
  CallRequest request;
  request.document = std::move(document);
  request.callback = callback;
  return request;
}

const WebviewLabel kMain{"main", "main"};

TEST(EndpointCalls, KnowsACallByItsWebviewDocumentAndCallback) {
  EndpointCalls calls;
  calls.remember(kMain, call("d1", 7));
  EXPECT_TRUE(calls.contains(kMain, call("d1", 7)));
  EXPECT_FALSE(calls.contains(kMain, call("d1", 8)));
  EXPECT_FALSE(calls.contains(kMain, call("d2", 7)));
  EXPECT_FALSE(calls.contains({"main", "other"}, call("d1", 7)));

  // Without a document id a call cannot be told from another document's.
  calls.remember(kMain, call("", 7));
  EXPECT_FALSE(calls.contains(kMain, call("", 7)));
}

TEST(EndpointCalls, ForgetsTheOldestBeyondWhatItKeeps) {
  EndpointCalls calls;
  calls.remember(kMain, call("d1", 0));
  // A call taken twice counts once.
  calls.remember(kMain, call("d1", 0));
  for (std::uint32_t id = 1; id < EndpointCalls::kRemembered; ++id)
    calls.remember(kMain, call("d1", id));
  EXPECT_TRUE(calls.contains(kMain, call("d1", 0)));

  calls.remember(kMain, call("d1", EndpointCalls::kRemembered));
  EXPECT_FALSE(calls.contains(kMain, call("d1", 0)));
  EXPECT_TRUE(calls.contains(kMain, call("d1", 1)));
  EXPECT_TRUE(calls.contains(kMain, call("d1", EndpointCalls::kRemembered)));
}

}  // namespace
}  // namespace skiff::bridge
