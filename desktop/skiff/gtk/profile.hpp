#pragma once
// The web view profile: the folders in which the engine keeps cookies, storage and cache
// between runs, named after the application identifier.
#include <string>
#include <string_view>

#include "skiff/core/result.hpp"

namespace skiff::gtk {

struct ProfileFolders {
  std::string data;   // $XDG_DATA_HOME/<identifier>
  std::string cache;  // $XDG_CACHE_HOME/<identifier>
};

ProfileFolders profile_folders(std::string_view identifier);

// Creates a folder with its missing parents; fails with the file-system error's text.
Result<> create_folder(const std::string& path);

}  // namespace skiff::gtk
