#pragma once
// DPI awareness and the scaling of logical pixels. Sizes of window records are logical pixels
// at 96 DPI; the windows are created in physical pixels of their monitor.
#include <windows.h>

namespace skiff::win32 {

inline constexpr unsigned kBaseDpi = USER_DEFAULT_SCREEN_DPI;

// Makes the process DPI-aware: per monitor (version 2) where the system offers it, else per
// monitor, else system-wide. Called once, when the event loop is created.
void make_process_dpi_aware();

unsigned dpi_of_window(HWND window);
unsigned dpi_of_monitor(HMONITOR monitor);

// Logical pixels at `dpi`, rounded to whole physical pixels.
int to_physical(double logical, unsigned dpi);

// The outer size of a window of these styles whose client area is `client`, at `dpi`.
SIZE outer_size_for_client(SIZE client, DWORD style, DWORD ex_style, unsigned dpi);

}  // namespace skiff::win32
