#pragma once
// Which page listens to which event: the event plug-in's registry, read by the shell when it
// emits window events (a close-requested listener keeps the window open). A listener lives as
// long as the document that registered it.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace skiff {

struct EventListener {
  std::string event;
  std::string webview_label;  // the web view whose page registered the listener
  std::string document;       // the id of the document that registered it
  std::uint32_t handler = 0;  // the page's callback id that receives the events
  std::uint32_t id = 0;       // listener id, as returned to the page
};

class EventListeners {
 public:
  std::uint32_t add(std::string event, std::string webview_label, std::string document,
                    std::uint32_t handler);
  void remove(const std::string& event, std::uint32_t id);
  // The web view's document ended: its listeners go with it.
  void remove_all_of(const std::string& webview_label);
  std::vector<EventListener> for_event(const std::string& event) const;
  bool any(const std::string& event, const std::string& webview_label) const;

 private:
  mutable std::mutex mutex_;
  std::uint32_t next_id_ = 1;
  std::vector<EventListener> listeners_;
};

}  // namespace skiff
