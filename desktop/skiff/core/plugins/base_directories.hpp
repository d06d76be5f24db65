#pragma once
// The folders that the path plug-in's resolve_directory names: the user's and the
// application's standard folders on this machine.
#include <string>
#include <string_view>

#include "skiff/core/result.hpp"

namespace skiff::plugins {

// `name` in lower camel case ("home", "appData", "download", ...); `identifier` names the
// application's own folders. The folder, or a refusal text.
Result<std::string> base_directory(std::string_view name, std::string_view identifier);

// The process's current folder, from which relative paths resolve.
Result<std::string> current_folder();

}  // namespace skiff::plugins
