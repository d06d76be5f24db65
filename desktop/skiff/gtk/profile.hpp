#pragma once
// The web view profile: the folders in which the engine keeps cookies, storage and cache
// between runs, named after the application identifier.
#include <optional>
#include <string>
#include <string_view>

namespace skiff::gtk {

struct ProfileFolders {
  std::string data;   // $XDG_DATA_HOME/<identifier>
  std::string cache;  // $XDG_CACHE_HOME/<identifier>
};

ProfileFolders profile_folders(std::string_view identifier);

// Creates a folder with its missing parents; returns the file-system error's text on failure.
std::optional<std::string> create_folder(const std::string& path);

}  // namespace skiff::gtk
