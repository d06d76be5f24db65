#pragma once
// The question a page's permission request puts to the user, as a browser words it: the site,
// what it wants, "Allow" and "Block".
#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>

#include "skiff/gtk/permission_store.hpp"

namespace skiff::gtk {

// `site` as the question shows it: whole when it has at most `max_characters` characters, else
// its end only, after "…", in that many characters (the end of a host is what names the site).
std::string elide_site(const std::string& site, std::size_t max_characters);

// Asks in a dialog modal for `parent` (none: a window of its own) whether `site` may `wish`
// ("show notifications"), saying whether the answer is `kept` for the site. A long site is
// elided from the left so that the question is never wider than the parent. Calls `answered` once
// with the answer, or with nothing when the dialog was closed without one (Esc, the window manager,
// the parent going away).
void ask_permission(GtkWindow* parent, const std::string& site, const std::string& wish, bool kept,
                    std::function<void(std::optional<Answer>)> answered);

}  // namespace skiff::gtk
