#include "skiff/win32/webview2/reply_routes.hpp"

#include <utility>

#include "skiff/core/windows/text.hpp"
#include "skiff/win32/webview2/resource_exchange.hpp"

namespace skiff::win32::webview2 {

// Shared by the copies of one request's reply path; the last copy may go on any thread, and the
// request is then let go on the window thread (answered ones are no longer held by then).
class ReplyRoutes::Ticket {
 public:
  Ticket(Runtime& runtime, std::weak_ptr<ReplyRoutes> routes, std::uint64_t id)
      : runtime_(runtime), routes_(std::move(routes)), id_(id) {}
  Ticket(const Ticket&) = delete;
  Ticket& operator=(const Ticket&) = delete;
  ~Ticket() {
    runtime_.post_to_main([routes = routes_, id = id_] {
      if (auto live = routes.lock()) live->let_go(id);
    });
  }

  void answer(const HttpResponse& response) const {
    if (auto live = routes_.lock()) live->answer(id_, response);
  }

 private:
  Runtime& runtime_;
  std::weak_ptr<ReplyRoutes> routes_;
  std::uint64_t id_;
};

ReplyRoutes::ReplyRoutes(Runtime& runtime, ComPtr<ICoreWebView2Environment> environment,
                         ComPtr<ICoreWebView2> webview)
    : runtime_(runtime), environment_(std::move(environment)), webview_(std::move(webview)) {}

std::function<void(HttpResponse)> ReplyRoutes::hold(
    ComPtr<ICoreWebView2WebResourceRequestedEventArgs> args,
    ComPtr<ICoreWebView2Deferral> deferral) {
  const std::uint64_t id = ++next_id_;
  held_.emplace(id, Held{std::move(args), std::move(deferral)});
  auto ticket = std::make_shared<const Ticket>(runtime_, weak_from_this(), id);
  return [ticket](HttpResponse response) { ticket->answer(response); };
}

std::function<void(std::string)> ReplyRoutes::script_runner() {
  return [routes = weak_from_this()](std::string script) {
    if (auto live = routes.lock()) live->webview_->ExecuteScript(to_wide(script).c_str(), nullptr);
  };
}

void ReplyRoutes::answer(std::uint64_t id, const HttpResponse& response) {
  auto found = held_.find(id);
  if (found == held_.end()) return;
  Held held = std::move(found->second);
  held_.erase(found);
  held.args->put_Response(make_response(*environment_, response).get());
  held.deferral->Complete();
}

void ReplyRoutes::let_go(std::uint64_t id) {
  held_.erase(id);
}

}  // namespace skiff::win32::webview2
