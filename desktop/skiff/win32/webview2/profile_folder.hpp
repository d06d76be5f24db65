#pragma once
// The web view profile folder: the user's local application-data folder joined with the
// application identifier, created with its parents before the runtime gets it.
#include <string>
#include <variant>

namespace skiff::win32::webview2 {

// The folder's path, or the file-system error's text.
std::variant<std::wstring, std::string> prepare_profile_folder(const std::string& identifier);

// Creates `path` and every missing parent; nothing when it is there already as a folder.
// Returns the file-system error's text on failure.
std::string create_folder_with_parents(const std::wstring& path);

}  // namespace skiff::win32::webview2
