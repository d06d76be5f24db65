#include "skiff/win32/dpi.hpp"

#include <cmath>

namespace skiff::win32 {

namespace {

// The DPI functions arrived in several Windows releases; each is looked up where it lives so
// that the program still starts where one is missing.
template <typename Function>
Function system_function(const wchar_t* library, const char* name) {
  HMODULE module = GetModuleHandleW(library);
  if (!module) module = LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!module) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

using SetProcessDpiAwarenessContextFn = BOOL(WINAPI*)(HANDLE);
using SetProcessDpiAwarenessFn = HRESULT(WINAPI*)(int);
using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
using AdjustWindowRectExForDpiFn = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);

const auto kPerMonitorAwareV2 = reinterpret_cast<HANDLE>(-4);
const auto kPerMonitorAware = reinterpret_cast<HANDLE>(-3);
constexpr int kProcessPerMonitorDpiAware = 2;
constexpr int kEffectiveDpi = 0;

unsigned system_dpi() {
  HDC screen = GetDC(nullptr);
  int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? unsigned(dpi) : kBaseDpi;
}

}  // namespace

void make_process_dpi_aware() {
  if (auto set_context = system_function<SetProcessDpiAwarenessContextFn>(
          L"user32.dll", "SetProcessDpiAwarenessContext")) {
    if (set_context(kPerMonitorAwareV2) || set_context(kPerMonitorAware)) return;
  }
  if (auto set_awareness =
          system_function<SetProcessDpiAwarenessFn>(L"shcore.dll", "SetProcessDpiAwareness")) {
    if (SUCCEEDED(set_awareness(kProcessPerMonitorDpiAware))) return;
  }
  SetProcessDPIAware();
}

unsigned dpi_of_window(HWND window) {
  static const auto get_dpi = system_function<GetDpiForWindowFn>(L"user32.dll", "GetDpiForWindow");
  if (get_dpi) {
    if (UINT dpi = get_dpi(window)) return dpi;
  }
  return dpi_of_monitor(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST));
}

unsigned dpi_of_monitor(HMONITOR monitor) {
  static const auto get_dpi =
      system_function<GetDpiForMonitorFn>(L"shcore.dll", "GetDpiForMonitor");
  UINT x = 0, y = 0;
  if (get_dpi && SUCCEEDED(get_dpi(monitor, kEffectiveDpi, &x, &y)) && x) return x;
  return system_dpi();
}

int to_physical(double logical, unsigned dpi) {
  return int(std::lround(logical * dpi / kBaseDpi));
}

SIZE outer_size_for_client(SIZE client, DWORD style, DWORD ex_style, unsigned dpi) {
  static const auto adjust =
      system_function<AdjustWindowRectExForDpiFn>(L"user32.dll", "AdjustWindowRectExForDpi");
  RECT rect{0, 0, client.cx, client.cy};
  if (!adjust || !adjust(&rect, style, FALSE, ex_style, dpi))
    AdjustWindowRectEx(&rect, style, FALSE, ex_style);
  return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

}  // namespace skiff::win32
