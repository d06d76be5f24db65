#pragma once
// Which thread is the process's main thread: the only one that may run the event loop.

namespace skiff::gtk {

bool on_main_thread();

}  // namespace skiff::gtk
