#include "skiff/win32/webview2/page_log.hpp"

#include <memory>

#include "skiff/core/log/address.hpp"
#include "skiff/core/log/log.hpp"
#include "skiff/core/log/navigation_failures.hpp"
#include "skiff/core/log/page_process_ends.hpp"
#include "skiff/core/windows/text.hpp"
#include "skiff/win32/webview2/com.hpp"
#include "skiff/win32/webview2/page_events.hpp"

namespace skiff::win32::webview2 {

namespace {

struct NamedValue {
  int value;
  const char* name;
};

constexpr NamedValue kWebErrors[] = {
    {1, "certificate common name is incorrect"},
    {2, "certificate expired"},
    {3, "client certificate contains errors"},
    {4, "certificate revoked"},
    {5, "certificate is invalid"},
    {6, "server unreachable"},
    {7, "timeout"},
    {9, "connection aborted"},
    {10, "connection reset"},
    {11, "disconnected"},
    {12, "cannot connect"},
    {13, "host name not resolved"},
    {kWebErrorOperationCanceled, "operation canceled"},
};

constexpr NamedValue kProcessFailures[] = {
    {0, "the browser process exited"},
    {1, "the render process exited"},
    {2, "the render process is unresponsive"},
};

template <std::size_t N>
std::string name_of(const NamedValue (&table)[N], int value, const char* otherwise) {
  for (const NamedValue& entry : table) {
    if (entry.value == value) return entry.name;
  }
  return otherwise;
}

std::string current_address(ICoreWebView2* webview) {
  CoTaskString source;
  if (!webview || FAILED(webview->get_Source(source.put()))) return "(address unknown)";
  return log::loggable_address(to_utf8(source.str()));
}

}  // namespace

std::string web_error_text(int status) {
  return name_of(kWebErrors, status, "error") + " (web error status " + std::to_string(status) +
         ")";
}

std::string process_failure_text(int kind) {
  return name_of(kProcessFailures, kind, "a runtime process failed") + " (process failed kind " +
         std::to_string(kind) + ")";
}

HRESULT log_page_events(ICoreWebView2* webview) {
  auto first_done = std::make_shared<bool>(false);
  EventRegistrationToken token{};
  HRESULT navigation = webview->add_NavigationCompleted(
      make_handler<ICoreWebView2NavigationCompletedEventHandler>(
          [first_done](ICoreWebView2* sender, ICoreWebView2NavigationCompletedEventArgs* args) {
            BOOL success = FALSE;
            int status = 0;
            args->get_IsSuccess(&success);
            if (!success) args->get_WebErrorStatus(&status);
            const bool first = !*first_done;
            *first_done = true;
            const std::string what =
                std::string(first ? "first navigation to " : "navigation to ") +
                current_address(sender);
            if (success) {
              if (first) log::info("navigation", what + " loaded");
            } else {
              log::navigation_failed(
                  status == kWebErrorOperationCanceled ? log::Level::info : log::Level::warn,
                  what + " failed: " + web_error_text(status));
            }
            return S_OK;
          })
          .get(),
      &token);
  HRESULT process = webview->add_ProcessFailed(
      make_handler<ICoreWebView2ProcessFailedEventHandler>(
          [](ICoreWebView2* sender, ICoreWebView2ProcessFailedEventArgs* args) {
            int kind = -1;
            args->get_ProcessFailedKind(&kind);
            log::page_process_ended(process_failure_text(kind) + " showing " +
                                    current_address(sender));
            return S_OK;
          })
          .get(),
      &token);
  return FAILED(navigation) ? navigation : process;
}

}  // namespace skiff::win32::webview2
