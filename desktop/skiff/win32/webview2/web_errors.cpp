#include "skiff/win32/webview2/web_errors.hpp"

#include "skiff/win32/webview2/page_event_interfaces.hpp"

namespace skiff::win32::webview2 {

namespace {

struct WebError {
  int status;
  const char* name;  // null: logged as "error"
  std::optional<FailureKind> kind;
};

constexpr WebError kWebErrors[] = {
    {1, "certificate common name is incorrect", FailureKind::certificate},
    {2, "certificate expired", FailureKind::certificate},
    {3, "client certificate contains errors", FailureKind::certificate},
    {4, "certificate revoked", FailureKind::certificate},
    {5, "certificate is invalid", FailureKind::certificate},
    {6, "server unreachable", FailureKind::unreachable},
    {7, "timeout", FailureKind::timed_out},
    {8, nullptr, FailureKind::unreachable},  // invalid server response
    {9, "connection aborted", FailureKind::refused},
    {10, "connection reset", FailureKind::refused},
    {11, "disconnected", FailureKind::offline},
    {12, "cannot connect", FailureKind::refused},
    {13, "host name not resolved", FailureKind::host_not_found},
    {kWebErrorOperationCanceled, "operation canceled", std::nullopt},
    {15, nullptr, FailureKind::unreachable},  // redirect failed
    {16, nullptr, FailureKind::unreachable},  // unexpected error
};

struct ProcessFailure {
  int kind;
  const char* name;
  ProcessEnd end;
};

constexpr ProcessFailure kProcessFailures[] = {
    {kBrowserProcessExited, "the browser process exited", ProcessEnd::browser_exited},
    {kRenderProcessExited, "the render process exited", ProcessEnd::page_crashed},
    {kRenderProcessUnresponsive, "the render process is unresponsive",
     ProcessEnd::page_unresponsive},
};

const WebError* web_error(int status) {
  for (const WebError& error : kWebErrors) {
    if (error.status == status) return &error;
  }
  return nullptr;
}

const ProcessFailure* process_failure(int kind) {
  for (const ProcessFailure& failure : kProcessFailures) {
    if (failure.kind == kind) return &failure;
  }
  return nullptr;
}

}  // namespace

std::string web_error_text(int status) {
  const WebError* error = web_error(status);
  return std::string(error && error->name ? error->name : "error") + " (web error status " +
         std::to_string(status) + ")";
}

std::optional<FailureKind> failure_kind_of_web_error_status(int status) {
  const WebError* error = web_error(status);
  return error ? error->kind : std::nullopt;
}

std::string process_failure_text(int kind) {
  const ProcessFailure* failure = process_failure(kind);
  return std::string(failure ? failure->name : "a runtime process failed") +
         " (process failed kind " + std::to_string(kind) + ")";
}

ProcessEnd process_end_of(int kind) {
  const ProcessFailure* failure = process_failure(kind);
  // Other processes (GPU, utilities, a frame's renderer) the runtime starts again by itself.
  return failure ? failure->end : ProcessEnd::other;
}

}  // namespace skiff::win32::webview2
