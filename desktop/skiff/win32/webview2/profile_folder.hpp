#pragma once
// The web view profile folder: the user's local application-data folder joined with the
// application identifier, created with its parents before the runtime gets it.
#include <string>

#include "skiff/core/result.hpp"

namespace skiff::win32::webview2 {

// The folder's path; fails with the file-system error's text.
Result<std::wstring> prepare_profile_folder(const std::string& identifier);

}  // namespace skiff::win32::webview2
