#pragma once
// The GTK main loop as the shell's event loop: other threads reach it through the loop proxy.
#include "skiff/core/runtime.hpp"

namespace skiff::gtk {

// Queues tasks on the default main context; safe to call from any thread. A task posted from
// the window thread itself runs on a later loop iteration, never re-entrantly.
class MainContextProxy final : public LoopProxy {
 public:
  void post(std::function<void()> task) override;
  void request_exit() override;
};

}  // namespace skiff::gtk
