#pragma once
// The Windows styles of a window record's flags.
#include <windows.h>

#include "skiff/core/window.hpp"

namespace skiff::win32 {

struct WindowStyles {
  DWORD style = 0;
  DWORD ex_style = 0;
};

// Caption, frame and caption buttons from the decoration and resize flags, the taskbar button
// unless skipped, topmost when always on top. Visibility is left to showing the window.
WindowStyles window_styles(const WindowSpec& window_spec);

}  // namespace skiff::win32
