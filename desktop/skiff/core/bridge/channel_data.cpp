#include "skiff/core/bridge/channel_data.hpp"

#include <utility>

namespace skiff::bridge {

void ChannelData::put(std::uint32_t channel, Bytes data) {
  std::lock_guard lock(mutex_);
  held_[channel].push_back(std::move(data));
}

std::optional<Bytes> ChannelData::take(std::uint32_t channel) {
  std::lock_guard lock(mutex_);
  auto found = held_.find(channel);
  if (found == held_.end()) return std::nullopt;
  Bytes data = std::move(found->second.front());
  found->second.pop_front();
  if (found->second.empty()) held_.erase(found);
  return data;
}

}  // namespace skiff::bridge
