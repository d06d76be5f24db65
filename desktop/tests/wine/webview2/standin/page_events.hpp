#pragma once
// The page's navigation results and runtime process failures, as scripted events:
//   {"kind": "navigation_completed", "uri": ..., "success": bool, "web_error_status": int}
//   {"kind": "process_failed", "process_failed_kind": int}
#include <nlohmann/json.hpp>

#include "page.hpp"

namespace standin {

// Plays the event if it is of these kinds; false for any other kind.
bool play_page_event(Page& page, const std::string& kind, const nlohmann::json& event);

}  // namespace standin
