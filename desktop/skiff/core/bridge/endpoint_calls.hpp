#pragma once
// The calls the call endpoint took lately. The page bridge repeats a call through the message
// channel when its endpoint request fails at the network level, and a request also fails so
// after the shell took it: when its document leaves, or closes its web view, while the call
// runs. Such a repeat is refused, so that no call runs twice.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <tuple>

#include "skiff/core/ipc.hpp"

namespace skiff::bridge {

inline constexpr std::string_view kRepeatedCallText =
    "call already received through the call endpoint";

// Window thread only.
class EndpointCalls {
 public:
  // A call is known by its web view, the id of its document and its callback id. The page
  // bridge sends every call with its document's id; a call without one cannot be told from
  // another document's, and is not remembered.
  void remember(const WebviewLabel& webview, const CallRequest& call);
  bool contains(const WebviewLabel& webview, const CallRequest& call) const;

  // The newest calls remembered; a repeat follows its failed request at once, while its call
  // still runs or has just been answered.
  static constexpr std::size_t kRemembered = 1024;

 private:
  using Key = std::tuple<std::string, std::string, std::uint32_t>;
  static Key key_of(const WebviewLabel& webview, const CallRequest& call);

  std::set<Key> calls_;
  std::deque<Key> oldest_first_;
};

}  // namespace skiff::bridge
