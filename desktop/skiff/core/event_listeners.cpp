#include "skiff/core/event_listeners.hpp"

#include <algorithm>

namespace skiff {

std::uint32_t EventListeners::add(std::string event, std::string webview_label,
                                  std::string document, std::uint32_t handler) {
  std::lock_guard lock(mutex_);
  std::uint32_t id = next_id_++;
  listeners_.push_back(
      {std::move(event), std::move(webview_label), std::move(document), handler, id});
  return id;
}

void EventListeners::remove(const std::string& event, std::uint32_t id) {
  std::lock_guard lock(mutex_);
  std::erase_if(listeners_, [&](const auto& l) { return l.event == event && l.id == id; });
}

void EventListeners::remove_all_of(const std::string& webview_label) {
  std::lock_guard lock(mutex_);
  std::erase_if(listeners_, [&](const auto& l) { return l.webview_label == webview_label; });
}

std::vector<EventListener> EventListeners::for_event(const std::string& event) const {
  std::lock_guard lock(mutex_);
  std::vector<EventListener> found;
  std::copy_if(listeners_.begin(), listeners_.end(), std::back_inserter(found),
               [&](const auto& l) { return l.event == event; });
  return found;
}

bool EventListeners::any(const std::string& event, const std::string& webview_label) const {
  std::lock_guard lock(mutex_);
  return std::any_of(listeners_.begin(), listeners_.end(), [&](const auto& l) {
    return l.event == event && l.webview_label == webview_label;
  });
}

}  // namespace skiff
