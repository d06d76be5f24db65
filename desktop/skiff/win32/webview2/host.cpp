#include "skiff/win32/webview2/host.hpp"

#include <memory>
#include <optional>
#include <utility>
#include <variant>

#include "skiff/core/address_rule.hpp"
#include "skiff/core/bridge/page_bridge.hpp"
#include "skiff/core/connection.hpp"
#include "skiff/core/log/log.hpp"
#include "skiff/core/page_responsiveness.hpp"
#include "skiff/core/platform/windows/text.hpp"
#include "skiff/win32/webview2/browser_exit.hpp"
#include "skiff/win32/webview2/channel_script.hpp"
#include "skiff/win32/webview2/com.hpp"
#include "skiff/win32/webview2/errors.hpp"
#include "skiff/win32/webview2/hang_question.hpp"
#include "skiff/win32/webview2/interfaces.hpp"
#include "skiff/win32/webview2/loader.hpp"
#include "skiff/win32/webview2/memory_target.hpp"
#include "skiff/win32/webview2/message_wait.hpp"
#include "skiff/win32/webview2/page_close.hpp"
#include "skiff/win32/webview2/page_events.hpp"
#include "skiff/win32/webview2/page_requests.hpp"
#include "skiff/win32/webview2/profile_folder.hpp"
#include "skiff/win32/webview2/reply_routes.hpp"
#include "skiff/win32/webview2/webview_settings.hpp"

namespace skiff::win32::webview2 {

namespace {

constexpr wchar_t kHostWindowClass[] = L"SkiffWebviewHost";
// Posted to the host window when a page closes: once the runtime's event has returned, the host
// area is destroyed (a page's own window.close()), or the whole window when the user's close
// asked the page (wparam 1).
constexpr UINT kDestroyHostArea = WM_APP + 1;
// Posted to the host window when the browser process has exited: the web view is created again
// once the runtime's event has returned.
constexpr UINT kRecreateWebview = WM_APP + 2;
// Posted to the host window when the page has not responded for a while: the question shows
// once the runtime's event has returned (WM_APP + 3 to + 5, + 7 and + 8 are the page close's).
constexpr UINT kShowHangQuestion = WM_APP + 6;
// The time the page's stream asked to be told of again.
constexpr UINT_PTR kResponsivenessTimer = 0x5C20;
// Posted to the host window when the environment's browser process has ended (wparam: the
// environment's number).
constexpr UINT kBrowserProcessExited = WM_APP + 10;
// The next try at making the web view again, and the wait for a browser exit on a runtime that
// does not say when its browser process has ended.
constexpr UINT_PTR kRecreateTimer = 0x5C21;
constexpr UINT kBrowserExitWaitMs = 1000;

// A step of the creation that failed, with what the runtime or the system said.
struct StepFailure {
  std::string what;
};

// Why creation ended before the first navigation.
using Stop = std::variant<StepFailure, WindowClosed>;
// A step that fails, or ends because the window was closed meanwhile.
using Step = Result<void, Stop>;

Failure<StepFailure> refused(std::string what) {
  return Failure{StepFailure{std::move(what)}};
}

Failure<StepFailure> failed(std::string_view step, HRESULT result) {
  return refused(std::string(step) + ": " + hresult_text(result));
}

// Shared between the window's handle and a re-creation of the web view under way, which awaits
// the runtime while the window may let go of its handle.
class Host final : public std::enable_shared_from_this<Host> {
 public:
  Host(HWND parent, const WindowSpec& window_spec, Runtime& runtime)
      : parent_(parent),
        runtime_(runtime),
        window_spec_(window_spec),
        label_{window_spec.label, window_spec.label},
        address_rule_(window_spec.use_https_scheme) {}

  ~Host() { close(); }

  void close() {
    if (window_ && IsWindow(window_)) DestroyWindow(window_);
    close_controller();
  }

  // Everything up to and including the first navigation. The window may be closed while the
  // runtime is awaited: creation then ends there, and nothing more is asked of the runtime.
  Step start(const std::wstring& profile_folder, std::optional<EnvironmentCreation> environment) {
    profile_folder_ = profile_folder;
    early_environment_ = std::move(environment);
    if (auto made = create_window(); !made) return Failure{made.error()};
    page_close_.emplace(window_, [this] { DestroyWindow(parent_); });
    return open_webview(window_spec_.url);
  }

  // A web view in the host area, navigated to `address`: in a new environment unless
  // `same_environment` (its browser process is still there).
  Step open_webview(const Url& address, bool same_environment = false) {
    if (!same_environment) {
      if (auto step = create_environment(); !step) return step;
    }
    if (auto step = create_controller(); !step) return step;
    if (HRESULT result = controller_->get_CoreWebView2(webview_.put()); FAILED(result)) {
      return failed("get_CoreWebView2", result);
    }
    replies_ = std::make_shared<ReplyRoutes>(runtime_, label_.webview, environment_, webview_);
    fit_controller();
    if (auto applied = apply_webview_settings(*webview_, *controller_, window_spec_); !applied) {
      return refused(applied.error());
    }
    if (minimised_) apply_memory_target();
    if (auto subscribed = subscribe_events(address); !subscribed)
      return Failure{subscribed.error()};
    if (auto step = add_document_start_scripts(); !step) return step;
    if (HRESULT result = webview_->Navigate(to_wide(address.serialize()).c_str()); FAILED(result)) {
      return failed("Navigate", result);
    }
    return {};
  }

  void fit_to_parent() {
    if (!window_) return;
    RECT client{};
    GetClientRect(parent_, &client);
    MoveWindow(window_, 0, 0, client.right - client.left, client.bottom - client.top, TRUE);
  }

  // The window was minimised or shown again: a minimised window's web view is asked to hold
  // less memory. A web view made again after a browser exit gets the window's target too.
  void set_minimised(bool minimised) {
    if (minimised == minimised_) return;
    minimised_ = minimised;
    apply_memory_target();
  }

  void evaluate_script(const std::string& script) {
    if (!webview_) return;
    webview_->ExecuteScript(to_wide(script).c_str(), nullptr);
  }

  std::string page_address() const {
    CoTaskString source;
    if (!webview_ || FAILED(webview_->get_Source(source.put()))) return {};
    return to_utf8(source.str());
  }

  bool ask_page_to_close() {
    // Until the page's question can be heard, a close that waits could close over it: close at
    // once.
    if (!page_close_->can_ask()) return true;
    return page_close_->requested(webview_.get());
  }

  RECT area() const {
    RECT area{};
    if (!window_) return area;
    GetWindowRect(window_, &area);
    MapWindowPoints(HWND_DESKTOP, parent_, reinterpret_cast<POINT*>(&area), 2);
    return area;
  }

 private:
  static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE) {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(l);
      SetWindowLongPtrW(window, GWLP_USERDATA, LONG_PTR(create->lpCreateParams));
    }
    auto* host = reinterpret_cast<Host*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (host) {
      switch (message) {
        case WM_SIZE:
          host->fit_controller();
          return 0;
        case kDestroyHostArea:
          DestroyWindow(w ? host->parent_ : window);
          return 0;
        case kRecreateWebview:
          host->recreate_webview();
          return 0;
        case kShowHangQuestion:
          host->show_hang_question();
          return 0;
        case kBrowserProcessExited:
          host->browser_process_exited(unsigned(w));
          return 0;
        case WM_DESTROY:
          host->window_ = nullptr;
          host->close_controller();
          host->runtime_.document_ended(host->label_.webview);
          return 0;
        default:
          if (message == WM_TIMER && w == kRecreateTimer) {
            KillTimer(window, kRecreateTimer);
            if (host->retry_at_) host->reopen_at_ = *std::exchange(host->retry_at_, std::nullopt);
            host->recreate_webview();
            return 0;
          }
          if (message == WM_TIMER && w == kResponsivenessTimer) {
            KillTimer(window, kResponsivenessTimer);
            if (host->page_events_) host->page_events_(ResponsivenessCheck{});
            return 0;
          }
          if (host->page_close_ && host->page_close_->on_message(message, w)) return 0;
          break;
      }
    }
    return DefWindowProcW(window, message, w, l);
  }

  Result<void, StepFailure> create_window() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = window_procedure;
    window_class.hInstance = instance;
    window_class.hCursor = LoadCursorW(nullptr, reinterpret_cast<const wchar_t*>(IDC_ARROW));
    window_class.lpszClassName = kHostWindowClass;
    if (!RegisterClassExW(&window_class) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
      return failed("RegisterClassExW", HRESULT_FROM_WIN32(GetLastError()));
    }
    RECT client{};
    GetClientRect(parent_, &client);
    window_ = CreateWindowExW(0, kHostWindowClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0,
                              0, client.right - client.left, client.bottom - client.top, parent_,
                              nullptr, instance, this);
    if (!window_) return failed("CreateWindowExW", HRESULT_FROM_WIN32(GetLastError()));
    return {};
  }

  // Dispatches the thread's messages until `finished`. False when the window or the host area
  // was closed first, or the loop was asked to stop, which happens only once every window is
  // gone.
  bool wait_for(const bool& finished) {
    auto open = [this] { return IsWindow(parent_) && window_; };
    return dispatch_messages_until([&] { return finished || !open(); }) && open();
  }

  // The runtime's answer to one step, awaited with the thread's messages dispatched.
  template <class T>
  Step await(const Completion<T>& done, std::string_view step) {
    if (!wait_for(done.finished)) return Failure{WindowClosed{}};
    if (FAILED(done.result)) return failed(step, done.result);
    return {};
  }

  // The first web view takes the environment started before the window existed; a re-created
  // one starts its own.
  Step create_environment() {
    auto creation = early_environment_
                        ? Result<EnvironmentCreation>(*std::exchange(early_environment_, {}))
                        : EnvironmentCreation::start(window_spec_, address_rule_, profile_folder_);
    if (!creation) return refused(creation.error());
    if (!wait_for(creation->finished())) return Failure{WindowClosed{}};
    auto environment = creation->environment();
    if (!environment) return refused(environment.error());
    environment_ = *environment;
    browser_exited_ = false;
    const unsigned number = ++environments_;
    HWND window = window_;
    // Without the event the browser's exit is awaited a while instead (recreate_webview).
    hears_browser_exit_ = SUCCEEDED(listen_for_browser_exit(*environment_, [window, number] {
      PostMessageW(window, kBrowserProcessExited, number, 0);
    }));
    return {};
  }

  Step create_controller() {
    auto done = std::make_shared<Completion<ICoreWebView2Controller>>();
    auto handler = make_handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
        [done](HRESULT result, ICoreWebView2Controller* created) {
          done->finish(result, created);
          return S_OK;
        });
    if (HRESULT result = environment_->CreateCoreWebView2Controller(window_, handler.get());
        FAILED(result)) {
      return failed("CreateCoreWebView2Controller", result);
    }
    if (auto step = await(*done, "controller"); !step) return step;
    if (!done->value) return refused("the runtime gave no controller");
    controller_ = done->value;
    return {};
  }

  Result<void, StepFailure> subscribe_events(const Url& address) {
    EventRegistrationToken token{};
    HRESULT closing = webview_->add_WindowCloseRequested(
        make_handler<ICoreWebView2WindowCloseRequestedEventHandler>([this](ICoreWebView2*,
                                                                           IUnknown*) {
          if (window_) PostMessageW(window_, kDestroyHostArea, page_close_->page_closed(), 0);
          return S_OK;
        }).get(),
        &token);
    if (FAILED(closing)) return failed("event subscription", closing);
    if (auto subscribed = subscribe_page_requests(*webview_, runtime_, label_, address_rule_,
                                                  environment_, replies_);
        !subscribed) {
      return failed("event subscription", subscribed.error());
    }
    // A page that cannot be heard asking is closed at once (can_ask).
    if (HRESULT listened = page_close_->listen(*webview_); FAILED(listened)) {
      log::warn("closing",
                "the page's leave-page question cannot be heard: " + hresult_text(listened));
    }
    auto subscribed =
        report_page_events(webview_.get(), runtime_, label_, address, page_event_host());
    if (!subscribed) return failed("event subscription", subscribed.error());
    page_events_ = *std::move(subscribed);
    return {};
  }

  // A new document ends the old one's held requests; the stream's answer is loaded here, or in
  // a new web view once the runtime's event has returned.
  PageEventHost page_event_host() {
    return {[this] {
              if (replies_) replies_->document_ended();
            },
            [this](const PageReaction& reaction) {
              follow_hang(reaction);
              if (!reaction.load) return;
              // Only closing its web view ends a hung page's process.
              if (!reaction.in_new_webview && !reaction.end_page_process) {
                if (webview_) webview_->Navigate(to_wide(reaction.load->serialize()).c_str());
                return;
              }
              reopen_at_ = *reaction.load;
              if (!window_) return;
              if (reaction.end_page_process) {
                // The browser process is still there: only the web view is made again.
                reopen_in_same_environment_ = true;
                PostMessageW(window_, kRecreateWebview, 0, 0);
              } else if (browser_exited_) {
                PostMessageW(window_, kRecreateWebview, 0, 0);
              } else if (!hears_browser_exit_) {
                SetTimer(window_, kRecreateTimer, kBrowserExitWaitMs, nullptr);
              }
              // Else the web view is made again once the browser process has ended.
            }};
  }

  // The profile folder is free: a web view that went with the browser is made again now.
  void browser_process_exited(unsigned environment) {
    if (environment != environments_) return;
    browser_exited_ = true;
    if (reopen_at_ && !reopen_in_same_environment_ && window_) {
      PostMessageW(window_, kRecreateWebview, 0, 0);
    }
  }

  // The question about a page that does not respond, and when to tell the stream again.
  void follow_hang(const PageReaction& reaction) {
    if (!window_) return;
    if (reaction.check_in) {
      SetTimer(window_, kResponsivenessTimer, UINT(reaction.check_in->count()), nullptr);
    } else {
      KillTimer(window_, kResponsivenessTimer);
    }
    if (reaction.question == PageResponsiveness::Question::ask) {
      hang_question_wanted_ = true;
      PostMessageW(window_, kShowHangQuestion, 0, 0);
    } else if (reaction.question == PageResponsiveness::Question::close) {
      hang_question_wanted_ = false;
      hang_question_.close();
    }
  }

  void show_hang_question() {
    if (!std::exchange(hang_question_wanted_, false) || hang_question_.showing()) return;
    // The window may let go of its handle while the question shows.
    auto keep = shared_from_this();
    auto feed = page_events_;
    auto reload = hang_question_.ask(parent_, hang_question(runtime_.application().app_info()));
    if (reload && feed) feed(HangAnswered{*reload, std::nullopt});
  }

  // The browser process exited and took the web view with it, or the page hung and the user
  // reloaded it: a web view in the same host area, at the address the recovery gave (in a new
  // environment unless the browser is still there). A new web view whose browser process exits
  // while it is being set up asks again; that turn comes once this one has ended. One that cannot
  // be made is tried again with a growing wait, then at the connection page that says the page
  // stopped working, so that the window is never left empty.
  void recreate_webview() {
    if (recreating_) return;
    // The window may let go of its handle while the runtime is awaited.
    auto keep = shared_from_this();
    recreating_ = true;
    while (reopen_at_) {
      const Url address = *std::exchange(reopen_at_, std::nullopt);
      const bool same_environment =
          std::exchange(reopen_in_same_environment_, false) && environment_ && !browser_exited_;
      close_controller();
      if (!same_environment) environment_.reset();
      runtime_.document_ended(label_.webview);
      auto opened = open_webview(address, same_environment);
      if (!opened && std::holds_alternative<WindowClosed>(opened.error())) break;
      if (opened) {
        failed_recreations_ = 0;
      } else if (!reopen_at_) {
        try_again_later(address, std::get<StepFailure>(opened.error()).what);
      }
    }
    recreating_ = false;
  }

  void try_again_later(const Url& address, const std::string& why) {
    ++failed_recreations_;
    log::error("connection", "the web view could not be created again (try " +
                                 std::to_string(failed_recreations_) + "): " + why);
    retry_at_ = address;
    if (recreation_gave_up(failed_recreations_)) {
      if (auto* recovery = runtime_.connection_recovery(label_.window)) {
        retry_at_ = recovery->webview_lost(address);
      }
    }
    const auto delay = std::chrono::milliseconds(recreation_retry_delay(failed_recreations_));
    if (window_) SetTimer(window_, kRecreateTimer, UINT(delay.count()), nullptr);
  }

  Step add_document_start_scripts() {
    for (const std::string& script :
         bridge::document_start_scripts(runtime_, label_, kChannelScript)) {
      auto done = std::make_shared<Completion<IUnknown>>();
      auto handler = make_handler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(
          [done](HRESULT result, LPCWSTR) {
            done->finish(result, nullptr);
            return S_OK;
          });
      if (HRESULT result =
              webview_->AddScriptToExecuteOnDocumentCreated(to_wide(script).c_str(), handler.get());
          FAILED(result)) {
        return failed("AddScriptToExecuteOnDocumentCreated", result);
      }
      if (auto step = await(*done, "AddScriptToExecuteOnDocumentCreated"); !step) return step;
    }
    return {};
  }

  void fit_controller() {
    if (!controller_ || !window_) return;
    RECT bounds{};
    GetClientRect(window_, &bounds);
    controller_->put_Bounds(bounds);
  }

  void apply_memory_target() {
    if (!webview_) return;
    const auto target = minimised_ ? MemoryTarget::low : MemoryTarget::normal;
    // A runtime older than the target keeps its memory as it is, as every runtime did before.
    if (HRESULT result = set_memory_target(*webview_, target);
        FAILED(result) && result != E_NOINTERFACE) {
      log::warn("webview", "the memory usage target was refused: " + hresult_text(result));
    }
  }

  // Replies that come later go nowhere; held requests are completed.
  void close_controller() {
    replies_.reset();
    webview_.reset();
    if (auto controller = std::exchange(controller_, nullptr)) controller->Close();
  }

  HWND parent_;
  Runtime& runtime_;
  WindowSpec window_spec_;  // a copy: the window may be gone while the runtime is awaited
  WebviewLabel label_;
  AddressRule address_rule_;
  HWND window_ = nullptr;
  std::wstring profile_folder_;
  std::optional<EnvironmentCreation> early_environment_;
  std::optional<Url> reopen_at_;
  std::optional<Url> retry_at_;  // where the next try after a failed one opens the web view
  bool reopen_in_same_environment_ = false;
  bool recreating_ = false;
  unsigned failed_recreations_ = 0;  // in a row
  unsigned environments_ = 0;        // made so far: an old one's browser exit counts for nothing
  bool browser_exited_ = false;      // the current environment's browser process has ended
  bool hears_browser_exit_ = false;  // the runtime says when it has
  bool minimised_ = false;
  std::optional<DevToolsPageClose> page_close_;
  PageEventFeed page_events_;
  HangQuestion hang_question_;
  bool hang_question_wanted_ = false;
  ComPtr<ICoreWebView2Environment> environment_;
  ComPtr<ICoreWebView2Controller> controller_;
  ComPtr<ICoreWebView2> webview_;
  // Alive while the web view is; the application's reply paths reach it only weakly.
  std::shared_ptr<ReplyRoutes> replies_;
};

// The window's handle on its host.
class HostHandle final : public WebviewHost {
 public:
  explicit HostHandle(std::shared_ptr<Host> host) : host_(std::move(host)) {}
  ~HostHandle() override { host_->close(); }
  HostHandle(const HostHandle&) = delete;
  HostHandle& operator=(const HostHandle&) = delete;

  void fit_to_parent() override { host_->fit_to_parent(); }
  void set_minimised(bool minimised) override { host_->set_minimised(minimised); }
  void evaluate_script(const std::string& script) override { host_->evaluate_script(script); }
  std::string page_address() const override { return host_->page_address(); }
  RECT area() const override { return host_->area(); }
  bool ask_page_to_close() override { return host_->ask_page_to_close(); }

 private:
  std::shared_ptr<Host> host_;
};

}  // namespace

Result<PreparedWebview, HostError> prepare_webview(const WindowSpec& window_spec,
                                                   Runtime& runtime) {
  if (!installed_runtime()) return Failure{HostError{std::string(kRuntimeMissingError)}};
  if (window_spec.incognito) {
    return Failure{HostError{webview_creation_error("a private web view is not supported")}};
  }
  if (window_spec.theme) {
    return Failure{
        HostError{webview_creation_error("a fixed page colour scheme is not supported")}};
  }
  auto folder = prepare_profile_folder(runtime.application().app_info().identifier);
  if (!folder) return Failure{HostError{folder.error()}};
  auto environment =
      EnvironmentCreation::start(window_spec, AddressRule(window_spec.use_https_scheme), *folder);
  if (!environment) return Failure{HostError{webview_creation_error(environment.error())}};
  return PreparedWebview{*std::move(folder), *std::move(environment)};
}

Result<std::unique_ptr<WebviewHost>, HostRefusal> create_webview_host(
    HWND parent, const WindowSpec& window_spec, Runtime& runtime,
    Result<PreparedWebview, HostError> prepared) {
  if (!prepared) return Failure{std::move(prepared).error()};
  auto host = std::make_shared<Host>(parent, window_spec, runtime);
  if (auto started = host->start(prepared->profile_folder, std::move(prepared->environment));
      !started) {
    if (auto* failure = std::get_if<StepFailure>(&started.error())) {
      return Failure{HostError{webview_creation_error(failure->what)}};
    }
    return Failure{WindowClosed{}};
  }
  return std::unique_ptr<WebviewHost>(std::make_unique<HostHandle>(std::move(host)));
}

Result<std::unique_ptr<WebviewHost>, HostRefusal> create_webview_host(HWND parent,
                                                                      const WindowSpec& window_spec,
                                                                      Runtime& runtime) {
  return create_webview_host(parent, window_spec, runtime, prepare_webview(window_spec, runtime));
}

}  // namespace skiff::win32::webview2
