#pragma once
// Which connection failure a failed load of WebKitGTK is, from its GLib error.
#include <optional>
#include <string_view>

#include "skiff/core/connection.hpp"

namespace skiff::gtk {

// By the error's domain name and code; none when the connection page is not the answer
// (cancelled, refused by policy, a file).
std::optional<FailureKind> failure_kind_of_glib_error(std::string_view domain, int code);

}  // namespace skiff::gtk
