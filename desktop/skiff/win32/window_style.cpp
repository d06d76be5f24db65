#include "skiff/win32/window_style.hpp"

namespace skiff::win32 {

WindowStyles window_styles(const WindowSpec& spec) {
  WindowStyles styles;
  styles.style = WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  if (spec.fullscreen || !spec.decorations) {
    styles.style |= WS_POPUP;
  } else {
    styles.style |= WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
    if (spec.resizable) styles.style |= WS_THICKFRAME;
    if (spec.resizable && spec.maximizable) styles.style |= WS_MAXIMIZEBOX;
  }
  if (spec.minimizable) styles.style |= WS_MINIMIZEBOX;
  styles.ex_style = spec.skip_taskbar ? WS_EX_TOOLWINDOW : WS_EX_APPWINDOW;
  if (spec.always_on_top) styles.ex_style |= WS_EX_TOPMOST;
  return styles;
}

}  // namespace skiff::win32
