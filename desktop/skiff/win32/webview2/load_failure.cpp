#include "skiff/win32/webview2/load_failure.hpp"

#include <chrono>
#include <memory>
#include <optional>

#include "skiff/core/connection.hpp"
#include "skiff/core/windows/text.hpp"
#include "skiff/win32/webview2/com.hpp"
#include "skiff/win32/webview2/page_events.hpp"

namespace skiff::win32::webview2 {

namespace {

struct Watch {
  Runtime& runtime;
  std::string window;
  RecoveryActions actions;
  // The last document's address: where the user was when the web view no longer says it.
  Url current;
  // The navigation the runtime ended on its error page, until its NavigationCompleted.
  std::optional<UINT64> error_page;

  ConnectionRecovery* recovery() const { return runtime.connection_recovery(window); }
};

// The web view's address; `otherwise` when it gives none (a browser process that exited takes
// the web view with it).
Url address_of(ICoreWebView2* webview, const Url& otherwise) {
  CoTaskString source;
  if (!webview || FAILED(webview->get_Source(source.put()))) return otherwise;
  auto address = Url::parse(to_utf8(source.str()));
  return address ? *address : otherwise;
}

void on_content_loading(Watch& watch, ICoreWebView2* sender, IUnknown* args) {
  auto loading = ComPtr<IUnknown>::share(args).query<ICoreWebView2ContentLoadingEventArgs>();
  BOOL error_page = FALSE;
  UINT64 navigation = 0;
  if (loading) {
    loading->get_IsErrorPage(&error_page);
    loading->get_NavigationId(&navigation);
  }
  if (error_page) {
    watch.error_page = navigation;
    return;
  }
  watch.current = address_of(sender, watch.current);
  if (auto* recovery = watch.recovery()) recovery->page_committed(watch.current);
}

void on_navigation_completed(Watch& watch, ICoreWebView2* sender,
                             ICoreWebView2NavigationCompletedEventArgs& args) {
  auto* recovery = watch.recovery();
  if (!recovery) return;
  BOOL success = FALSE;
  UINT64 navigation = 0;
  args.get_IsSuccess(&success);
  args.get_NavigationId(&navigation);
  const bool ended_on_error_page = watch.error_page == navigation;
  watch.error_page.reset();
  if (success) {
    watch.current = address_of(sender, watch.current);
    recovery->page_committed(watch.current);
    return;
  }
  // A navigation the shell cancelled, a download and one the user stopped leave the page that
  // was there; only one that the runtime replaced by its error page is a connection failure.
  int status = 0;
  args.get_WebErrorStatus(&status);
  auto kind = failure_kind_of_web_error_status(status);
  if (!kind || !ended_on_error_page) return;
  if (recovery->navigation_failed(address_of(sender, watch.current), *kind)) {
    watch.actions.navigate(recovery->connection_page());
  }
}

void on_process_failed(Watch& watch, ICoreWebView2* sender,
                       ICoreWebView2ProcessFailedEventArgs& args) {
  auto* recovery = watch.recovery();
  if (!recovery) return;
  int kind = -1;
  args.get_ProcessFailedKind(&kind);
  // Other processes (GPU, utilities, a frame's renderer) the runtime starts again by itself.
  const bool browser = kind == kBrowserProcessExited;
  if (!browser && kind != kRenderProcessExited && kind != kRenderProcessUnresponsive) return;
  Url current = address_of(sender, watch.current);
  auto answer = recovery->page_process_ended(current, std::chrono::steady_clock::now());
  if (answer == ConnectionRecovery::CrashAnswer::leave) return;
  const Url& target =
      answer == ConnectionRecovery::CrashAnswer::reload ? current : recovery->connection_page();
  if (browser) {
    watch.actions.recreate(target);
  } else {
    watch.actions.navigate(target);
  }
}

}  // namespace

Result<void, HRESULT> recover_connection(ICoreWebView2* webview, Runtime& runtime,
                                         const std::string& window, const Url& opened_at,
                                         RecoveryActions actions) {
  if (!runtime.connection_recovery(window)) return {};
  auto watch =
      std::make_shared<Watch>(Watch{runtime, window, std::move(actions), opened_at, std::nullopt});
  EventRegistrationToken token{};
  HRESULT results[] = {
      webview->add_ContentLoading(
          make_handler<ICoreWebView2ContentLoadingEventHandler>([watch](ICoreWebView2* sender,
                                                                        IUnknown* args) {
            on_content_loading(*watch, sender, args);
            return S_OK;
          }).get(),
          &token),
      webview->add_NavigationCompleted(
          make_handler<ICoreWebView2NavigationCompletedEventHandler>(
              [watch](ICoreWebView2* sender, ICoreWebView2NavigationCompletedEventArgs* args) {
                on_navigation_completed(*watch, sender, *args);
                return S_OK;
              })
              .get(),
          &token),
      webview->add_ProcessFailed(
          make_handler<ICoreWebView2ProcessFailedEventHandler>(
              [watch](ICoreWebView2* sender, ICoreWebView2ProcessFailedEventArgs* args) {
                on_process_failed(*watch, sender, *args);
                return S_OK;
              })
              .get(),
          &token),
  };
  for (HRESULT result : results) {
    if (FAILED(result)) return Failure{result};
  }
  return {};
}

}  // namespace skiff::win32::webview2
