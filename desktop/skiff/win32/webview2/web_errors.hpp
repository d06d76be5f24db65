#pragma once
// The runtime's web error statuses (COREWEBVIEW2_WEB_ERROR_STATUS) and process failure kinds
// (COREWEBVIEW2_PROCESS_FAILED_KIND), written once: their names as the log writes them, the
// connection failure each status is, and the process end each kind is.
#include <optional>
#include <string>

#include "skiff/core/connection.hpp"
#include "skiff/core/page_events.hpp"

namespace skiff::win32::webview2 {

// "cannot connect (web error status 12)" and the like.
std::string web_error_text(int status);

// The connection failure of a failed navigation's status; none when the connection page is not
// the answer (unknown: an HTTP error page is the service's own; cancelled; credentials asked).
std::optional<FailureKind> failure_kind_of_web_error_status(int status);

// "the render process exited (process failed kind 1)" and the like.
std::string process_failure_text(int kind);

ProcessEnd process_end_of(int kind);

}  // namespace skiff::win32::webview2
