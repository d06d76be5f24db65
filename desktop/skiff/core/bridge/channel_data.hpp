#pragma once
// The data the shell holds for the page's channels until the page fetches it with the shell's
// channel-data command: the bytes a command that answers through a channel leaves for the page,
// by the channel's id, oldest first. No command of this shell answers through a channel, so
// today nothing is held and every fetch is refused.
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>

#include "skiff/core/ipc.hpp"

namespace skiff::bridge {

// Thread-safe.
class ChannelData {
 public:
  void put(std::uint32_t channel, Bytes data);
  // The oldest data the channel holds, taken out; nothing for a channel that holds none.
  std::optional<Bytes> take(std::uint32_t channel);

 private:
  std::mutex mutex_;
  std::map<std::uint32_t, std::deque<Bytes>> held_;
};

}  // namespace skiff::bridge
