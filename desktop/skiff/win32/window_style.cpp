#include "skiff/win32/window_style.hpp"

namespace skiff::win32 {

WindowStyles window_styles(const WindowSpec& window_spec) {
  WindowStyles styles;
  styles.style = WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  if (window_spec.fullscreen || !window_spec.decorations) {
    styles.style |= WS_POPUP;
  } else {
    styles.style |= WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
    if (window_spec.resizable) styles.style |= WS_THICKFRAME;
    if (window_spec.resizable && window_spec.maximizable) styles.style |= WS_MAXIMIZEBOX;
  }
  if (window_spec.minimizable) styles.style |= WS_MINIMIZEBOX;
  styles.ex_style = window_spec.skip_taskbar ? WS_EX_TOOLWINDOW : WS_EX_APPWINDOW;
  if (window_spec.always_on_top) styles.ex_style |= WS_EX_TOPMOST;
  return styles;
}

}  // namespace skiff::win32
