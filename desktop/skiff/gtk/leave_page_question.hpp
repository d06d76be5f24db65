#pragma once
// The leave-page question of the shell's own, for a page that a close asks first: the shell
// must hear the answer, which the engine's own question keeps to itself.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>

namespace skiff::gtk {

// Puts the question of `dialog` (a before-unload script dialog) to the user, in a dialog modal
// for `parent`: "Leave" or "Stay". Calls `answered` (true: leave) and then gives the engine the
// answer. When the parent goes first, the engine hears "Stay" and `answered` is not called.
void ask_leave_page(GtkWindow* parent, WebKitScriptDialog* dialog,
                    std::function<void(bool leave)> answered);

}  // namespace skiff::gtk
