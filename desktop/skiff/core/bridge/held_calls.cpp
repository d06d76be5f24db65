#include "skiff/core/bridge/held_calls.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

#include "skiff/core/bridge/endpoint_reply.hpp"

namespace skiff::bridge {

// Shared by the copies of one request's reply path; the last copy may go on any thread, and the
// request is then settled on the window thread (answered ones are no longer held by then).
class HeldCalls::Ticket {
 public:
  Ticket(Runtime& runtime, std::weak_ptr<HeldCalls> calls, std::uint64_t id)
      : runtime_(runtime), calls_(std::move(calls)), id_(id) {}
  Ticket(const Ticket&) = delete;
  Ticket& operator=(const Ticket&) = delete;
  ~Ticket() {
    runtime_.post_to_main([calls = calls_, id = id_] {
      if (auto live = calls.lock()) live->left_unanswered(id);
    });
  }

  void answer(const HttpResponse& response) const {
    if (auto live = calls_.lock()) live->answer(id_, response);
  }

 private:
  Runtime& runtime_;
  std::weak_ptr<HeldCalls> calls_;
  std::uint64_t id_;
};

HeldCalls::HeldCalls(Runtime& runtime, std::string webview_label)
    : runtime_(runtime), webview_label_(std::move(webview_label)) {}

HeldCalls::~HeldCalls() {
  while (!held_.empty()) complete(held_.begin(), unanswered_call_response());
}

std::function<void(HttpResponse)> HeldCalls::hold(Completion complete) {
  const std::uint64_t id = ++next_id_;
  held_.emplace(id, Held{std::move(complete), runtime_.current_document(webview_label_)});
  auto ticket = std::make_shared<const Ticket>(runtime_, weak_from_this(), id);
  return [ticket](HttpResponse response) { ticket->answer(response); };
}

void HeldCalls::document_ended() {
  for (auto it = held_.begin(); it != held_.end();) {
    auto next = std::next(it);
    if (!is_current(it->second.document)) complete(it, unanswered_call_response());
    it = next;
  }
}

void HeldCalls::answer(std::uint64_t id, const HttpResponse& response) {
  if (auto found = held_.find(id); found != held_.end()) complete(found, response);
}

void HeldCalls::left_unanswered(std::uint64_t id) {
  auto found = held_.find(id);
  if (found == held_.end()) return;
  const DocumentRef document = found->second.document;
  if (!is_current(document)) {
    complete(found, unanswered_call_response());
    return;
  }
  found->second.unanswered = true;
  auto of_this_document = [&](const auto& entry) {
    return entry.second.unanswered && entry.second.document.serial == document.serial;
  };
  if (std::size_t(std::count_if(held_.begin(), held_.end(), of_this_document)) >
      kUnansweredPerDocument) {
    complete(std::find_if(held_.begin(), held_.end(), of_this_document),
             unanswered_call_response());
  }
}

void HeldCalls::complete(std::map<std::uint64_t, Held>::iterator held,
                         const HttpResponse& response) {
  Held taken = std::move(held->second);
  held_.erase(held);
  taken.complete(response);
}

bool HeldCalls::is_current(const DocumentRef& document) const {
  return runtime_.current_document(webview_label_).serial == document.serial;
}

}  // namespace skiff::bridge
