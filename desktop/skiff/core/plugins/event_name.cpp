#include "skiff/core/plugins/event_name.hpp"

#include <algorithm>

namespace skiff::plugins {

Result<> check_event_name(std::string_view name) {
  const bool valid = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '/' || c == ':' || c == '_';
  });
  if (valid) return {};
  return Failure{
      "Event name must not be empty and must include only alphanumeric characters, `-`, `/`, `:` "
      "and `_`."};
}

}  // namespace skiff::plugins
