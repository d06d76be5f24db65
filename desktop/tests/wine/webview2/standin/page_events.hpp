#pragma once
// The page's navigation results and runtime process failures, as scripted events:
//   {"kind": "navigation_completed", "uri": ..., "success": bool, "web_error_status": int,
//    "error_page": bool}
//   {"kind": "process_failed", "process_failed_kind": int}
//   {"kind": "hangs", "reports": n, "every_ms": ms}
// A page that hangs raises ProcessFailed with kind 2 (render process unresponsive) n times,
// every_ms apart, as the runtime does every few seconds until the process responds again
// ("Unresponsiveness", reference page of the ProcessFailed event); it runs no script meanwhile,
// so ExecuteScript completes only once it responds, every_ms after the last report. The script's
// next event plays at once.
// A "uri" is a navigation of the page's own to that address (a new navigation id); without one,
// the event completes the last navigation. "error_page" has the runtime's error page load first
// (ContentLoading with IsErrorPage), as a navigation that failed at the network level does.
// Process failed kind 0, the browser process, takes the web view with it: its Source and
// Navigate fail from then on.
#include <nlohmann/json.hpp>

#include <memory>

#include "page.hpp"

namespace standin {

// Plays the event if it is of these kinds; false for any other kind.
bool play_page_event(Page& page, const std::string& kind, const nlohmann::json& event);

// Starts the hang of a "hangs" event.
void play_hang(std::shared_ptr<Page> page, const nlohmann::json& event);

// ContentLoading of the last navigation, to every handler.
void play_content_loading(Page& page, bool error_page);

}  // namespace standin
