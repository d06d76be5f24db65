#include "shell_application.hpp"

#include <algorithm>

#include "access/call_policy.hpp"
#include "assets/local_origin.hpp"
#include "opener/open.hpp"
#include "opener/reveal.hpp"
#include "settings/app_info.hpp"
#include "skiff/core/custom_scheme.hpp"
#include "skiff/core/names.hpp"
#include "skiff/core/runtime.hpp"
#ifdef _WIN32
#include "build_config.hpp"
#include "settings/bundle_type.hpp"
#include "updates/windows/pending_update.hpp"
#include "updates/windows/update_notice.hpp"
#include "updates/windows/updater.hpp"
#endif

namespace corvanta {

namespace {

#ifdef _WIN32
constexpr std::string_view kMainWindow = "main";
#endif

// The failure the connection page shows, as the shell holds it: the page never takes it from
// its own address, so a page that opens the connection page with made-up parameters gets nothing.
bool is_connection_state(std::string_view request_url, std::string_view local_origin) {
  std::string_view path = request_url.substr(0, request_url.find_first_of("?#"));
  return path.starts_with(local_origin) && path.substr(local_origin.size()) == "/connection-state";
}

skiff::HttpResponse connection_state_response(const skiff::ConnectionRecovery* recovery) {
  std::string text = recovery ? recovery->state().dump() : "{}";
  return {200,
          {{"Content-Type", "application/json"}, {"Cache-Control", "no-store"}},
          {text.begin(), text.end()}};
}

class ShellApplication final : public skiff::Application {
 public:
  ShellApplication(std::unique_ptr<AppContext> context, const skiff::PagePlatform& pages)
      : context_(std::move(context)), pages_(pages) {
    for (const auto& record : context_->settings.windows) {
      std::string local_origin = skiff::custom_scheme_origin(
          skiff::names::kAssetScheme, record.use_https_scheme, pages.convention);
      windows_.push_back(to_window_spec(record, local_origin));
      allowed_origins_.push_back(assets::allowed_origin_for(windows_.back().url, pages.convention));
      local_origins_.push_back(std::move(local_origin));
    }
#ifdef _WIN32
    // After an update's restart the main window opens the page the user was on.
    for (auto& window : windows_) {
      if (window.label != kMainWindow) continue;
      if (auto page = updates::windows::take_page_to_resume(window.url)) window.url = *page;
    }
#endif
  }

  const std::vector<skiff::WindowSpec>& window_list() const override {
    return windows_;
  }
  const skiff::Icon& default_icon() const override {
    return context_->default_icon;
  }
  skiff::AppInfo app_info() const override {
    return corvanta::app_info(context_->settings, context_->package);
  }

  nlohmann::json plugin_settings(std::string_view plugin) const override {
    const auto& plugins = context_->settings.plugins;
    auto it = plugins.find(std::string(plugin));
    return it == plugins.end() ? nlohmann::json(nullptr) : it->second;
  }

  void attach(skiff::Runtime& runtime) override {
    runtime_ = &runtime;
    calls_ = std::make_unique<access::CallPolicy>(context_->access, context_->settings,
                                                  pages_.convention);
  }

  // The download bar's buttons go the link opener's way to the desktop. Its calls may wait for
  // the desktop's services, so they run on a worker; the bar has no answer to show.
  void open_downloaded_file(const std::string& path) override {
    runtime_->workers().submit([path] { (void)opener::open_target(path, std::nullopt); },
                               [](const std::string&) {});
  }
  void show_downloaded_file(const std::string& path) override {
    runtime_->workers().submit([path] { (void)opener::reveal_items({path}); },
                               [](const std::string&) {});
  }

#ifdef _WIN32
  // The update checks begin once the first page has loaded, never on the start-up path.
  void page_loaded() override {
    if (update_checks_started_) return;
    update_checks_started_ = true;
    updates::windows::report_last_update(context_->package.version);
    updates::windows::start_update_checks(
        {CORVANTA_UPDATE_FEED_URL,
         CORVANTA_UPDATE_LOOPBACK_HTTP ? updates::Transport::loopback_http_too
                                       : updates::Transport::https_only,
         context_->package.version, current_bundle_type(), updates::windows::running_program_file(),
         // The application and its runtime live until the process ends (run() ends it with
         // std::exit), so the checks' thread and a notice may reach them at any time.
         [this](const updates::windows::CheckOutcome& outcome) {
           runtime_->post_to_main([this, outcome] { update_checked(outcome); });
         }});
  }

  // A check's outcome, on the window thread.
  void update_checked(const updates::windows::CheckOutcome& outcome) {
    using Kind = updates::windows::CheckOutcome::Kind;
    if (outcome.kind == Kind::notify) {
      updates::windows::tell_update_available(outcome.feed->version);
      return;
    }
    if (outcome.kind != Kind::ready ||
        !updates::windows::update_ready(outcome.installer, outcome.feed->version))
      return;
    updates::windows::offer_update(outcome.feed->version, outcome.feed->notes, [this](bool now) {
      if (!now) return;
      runtime_->post_to_main([this] {
        skiff::WindowHandle* main = runtime_->window(std::string(kMainWindow));
        updates::windows::restart_for_update(main ? main->page_address() : "");
        if (main) main->request_close();
      });
    });
  }
#endif

  bool freeze_prototype() const override {
    return context_->settings.security.freeze_prototype;
  }

  skiff::HttpResponse serve_local_origin(const skiff::HttpRequest& request,
                                         const skiff::WebviewLabel& webview) const override {
    std::size_t index = window_index(webview.window);
    if (is_connection_state(request.url, local_origins_[index])) {
      return connection_state_response(runtime_->connection_recovery(webview.window));
    }
    return assets::serve_local_origin(*context_->assets, request.url, local_origins_[index],
                                      allowed_origins_[index]);
  }

  skiff::CallVerdict admit_call(const skiff::CallRequest& call,
                                const skiff::WebviewLabel& caller) const override {
    return calls_->admit_call(call, caller);
  }

 private:
  std::size_t window_index(const std::string& label) const {
    auto it = std::find_if(windows_.begin(), windows_.end(),
                           [&](const auto& w) { return w.label == label; });
    return it == windows_.end() ? 0 : std::size_t(it - windows_.begin());
  }

  skiff::Runtime* runtime_ = nullptr;
#ifdef _WIN32
  bool update_checks_started_ = false;
#endif
  std::unique_ptr<AppContext> context_;
  const skiff::PagePlatform& pages_;
  std::vector<skiff::WindowSpec> windows_;
  std::vector<std::string> local_origins_;
  std::vector<std::string> allowed_origins_;
  std::unique_ptr<access::CallPolicy> calls_;
};

}  // namespace

std::unique_ptr<skiff::Application> make_shell_application(std::unique_ptr<AppContext> context,
                                                           const skiff::PagePlatform& pages) {
  return std::make_unique<ShellApplication>(std::move(context), pages);
}

}  // namespace corvanta
