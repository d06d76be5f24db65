#include "skiff/win32/window.hpp"

#include "skiff/core/platform/windows/text.hpp"
#include "skiff/win32/dpi.hpp"
#include "skiff/win32/icon.hpp"
#include "skiff/win32/theme.hpp"
#include "skiff/win32/window_style.hpp"

namespace skiff::win32 {

namespace {

constexpr wchar_t kClassName[] = L"SkiffWindow";

using EnableNonClientDpiScalingFn = BOOL(WINAPI*)(HWND);

bool register_window_class(WNDPROC procedure) {
  static const ATOM registered = [procedure] {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.style = CS_HREDRAW | CS_VREDRAW;
    window_class.lpfnWndProc = procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.hCursor = LoadCursorW(nullptr, reinterpret_cast<const wchar_t*>(IDC_ARROW));
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    window_class.lpszClassName = kClassName;
    return RegisterClassExW(&window_class);
  }();
  return registered != 0;
}

// Per-monitor awareness of the first version scales the caption and frame only on request;
// version 2 does it by itself.
void scale_non_client_area(HWND window) {
  static const auto enable = reinterpret_cast<EnableNonClientDpiScalingFn>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"user32.dll"), "EnableNonClientDpiScaling")));
  if (enable) enable(window);
}

RECT monitor_area(HMONITOR monitor, bool work_area) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  GetMonitorInfoW(monitor, &info);
  return work_area ? info.rcWork : info.rcMonitor;
}

}  // namespace

Result<std::unique_ptr<NativeWindow>> NativeWindow::create(const WindowSpec& window_spec,
                                                           const Icon& icon, WindowEvents& events) {
  if (!register_window_class(procedure)) return Failure{std::string(kWindowCreationError)};
  std::unique_ptr<NativeWindow> window(new NativeWindow(window_spec, events));
  WindowStyles styles = window_styles(window_spec);
  HWND hwnd =
      CreateWindowExW(styles.ex_style, kClassName, to_wide(window_spec.title).c_str(), styles.style,
                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                      GetModuleHandleW(nullptr), window.get());
  if (!hwnd) return Failure{std::string(kWindowCreationError)};

  window->place_initially();
  window->icon_ = make_system_icon(icon);
  if (window->icon_) {
    SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(window->icon_));
    SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(window->icon_));
  }
  if (!window_spec.closable) {
    EnableMenuItem(GetSystemMenu(hwnd, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  }
  window->theme_ = set_up_title_bar(hwnd, window_spec.theme);
  window->show();
  return window;
}

NativeWindow::~NativeWindow() {
  file_drops_.reset();
  webview_.reset();
  if (hwnd_) {
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
  if (icon_) DestroyIcon(icon_);
}

void NativeWindow::attach_webview(std::unique_ptr<webview2::WebviewHost> webview) {
  webview_ = std::move(webview);
  // Minimised while the runtime made the web view: the WM_SIZE that said so came before it.
  webview_->set_minimised(IsIconic(hwnd_) != FALSE);
  webview_->fit_to_parent();
}

// Sizes are logical pixels scaled by the DPI of the monitor the window opens on: the primary
// monitor, which is also where a centred window is centred, on its work area.
void NativeWindow::place_initially() {
  HMONITOR monitor = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  unsigned dpi = dpi_of_monitor(monitor);
  auto style = DWORD(GetWindowLongPtrW(hwnd_, GWL_STYLE));
  auto ex_style = DWORD(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE));

  RECT target;
  if (window_spec_.fullscreen) {
    target = monitor_area(monitor, false);
  } else {
    SIZE client{to_physical(window_spec_.width, dpi), to_physical(window_spec_.height, dpi)};
    SIZE outer = outer_size_for_client(client, style, ex_style, dpi);
    GetWindowRect(hwnd_, &target);
    if (window_spec_.center) {
      RECT work = monitor_area(monitor, true);
      target.left = work.left + (work.right - work.left - outer.cx) / 2;
      target.top = work.top + (work.bottom - work.top - outer.cy) / 2;
    } else if (window_spec_.x && window_spec_.y) {
      target.left = to_physical(*window_spec_.x, dpi);
      target.top = to_physical(*window_spec_.y, dpi);
    }
    target.right = target.left + outer.cx;
    target.bottom = target.top + outer.cy;
  }
  dpi_ = dpi;
  SetWindowPos(hwnd_, nullptr, target.left, target.top, target.right - target.left,
               target.bottom - target.top, SWP_NOZORDER | SWP_NOACTIVATE);
  dpi_ = dpi_of_window(hwnd_);
}

void NativeWindow::show() {
  if (!window_spec_.visible) return;
  int command = window_spec_.maximized ? SW_SHOWMAXIMIZED
                : window_spec_.focus   ? SW_SHOW
                                       : SW_SHOWNOACTIVATE;
  ShowWindow(hwnd_, command);
  if (window_spec_.focus) SetForegroundWindow(hwnd_);
  UpdateWindow(hwnd_);
}

// The minimum and maximum sizes are client sizes in logical pixels; Windows asks for outer
// sizes in physical pixels at the window's current DPI.
void NativeWindow::limit_track_size(MINMAXINFO& limits) const {
  auto style = DWORD(GetWindowLongPtrW(hwnd_, GWL_STYLE));
  auto ex_style = DWORD(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE));
  auto outer = [&](const std::optional<double>& width, const std::optional<double>& height) {
    SIZE client{to_physical(width.value_or(0), dpi_), to_physical(height.value_or(0), dpi_)};
    return outer_size_for_client(client, style, ex_style, dpi_);
  };
  if (window_spec_.min_width || window_spec_.min_height) {
    SIZE minimum = outer(window_spec_.min_width, window_spec_.min_height);
    if (window_spec_.min_width) limits.ptMinTrackSize.x = minimum.cx;
    if (window_spec_.min_height) limits.ptMinTrackSize.y = minimum.cy;
  }
  if (window_spec_.max_width || window_spec_.max_height) {
    SIZE maximum = outer(window_spec_.max_width, window_spec_.max_height);
    if (window_spec_.max_width) limits.ptMaxTrackSize.x = maximum.cx;
    if (window_spec_.max_height) limits.ptMaxTrackSize.y = maximum.cy;
  }
}

LRESULT CALLBACK NativeWindow::procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* self =
        static_cast<NativeWindow*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    self->hwnd_ = hwnd;
    self->dpi_ = dpi_of_window(hwnd);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    scale_non_client_area(hwnd);
  }
  auto* self = reinterpret_cast<NativeWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProcW(hwnd, message, wparam, lparam);
  return self->handle(message, wparam, lparam);
}

LRESULT NativeWindow::handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_GETMINMAXINFO:
      limit_track_size(*reinterpret_cast<MINMAXINFO*>(lparam));
      return 0;
    case WM_DPICHANGED: {
      dpi_ = LOWORD(wparam);
      const auto& suggested = *reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                   suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_SIZE:
      if (webview_) {
        webview_->set_minimised(wparam == SIZE_MINIMIZED);
        webview_->fit_to_parent();
      }
      break;
    case WM_CLOSE:
      // The page is asked first; the web view host closes the window once the page has gone.
      if (events_.close_requested(*this) && (!webview_ || webview_->ask_page_to_close())) {
        DestroyWindow(hwnd_);
      }
      return 0;
    case WM_DESTROY:
      events_.destroyed(*this);
      file_drops_.reset();
      webview_.reset();
      return 0;
    case WM_NCDESTROY: {
      HWND hwnd = hwnd_;
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      hwnd_ = nullptr;
      return DefWindowProcW(hwnd, message, wparam, lparam);
    }
  }
  return DefWindowProcW(hwnd_, message, wparam, lparam);
}

std::string NativeWindow::title() const {
  std::wstring text(std::size_t(GetWindowTextLengthW(hwnd_)) + 1, L'\0');
  text.resize(std::size_t(GetWindowTextW(hwnd_, text.data(), int(text.size()))));
  return to_utf8(text);
}

Size NativeWindow::inner_size() const {
  RECT client{};
  GetClientRect(hwnd_, &client);
  return Size{double(client.right), double(client.bottom)};
}

Size NativeWindow::outer_size() const {
  RECT outer{};
  GetWindowRect(hwnd_, &outer);
  return Size{double(outer.right - outer.left), double(outer.bottom - outer.top)};
}

Position NativeWindow::inner_position() const {
  POINT origin{0, 0};
  ClientToScreen(hwnd_, &origin);
  return Position{double(origin.x), double(origin.y)};
}

Position NativeWindow::outer_position() const {
  RECT outer{};
  GetWindowRect(hwnd_, &outer);
  return Position{double(outer.left), double(outer.top)};
}

double NativeWindow::scale_factor() const {
  return double(dpi_) / kBaseDpi;
}
bool NativeWindow::is_maximized() const {
  return IsZoomed(hwnd_);
}
bool NativeWindow::is_minimized() const {
  return IsIconic(hwnd_);
}
bool NativeWindow::is_focused() const {
  return GetForegroundWindow() == hwnd_;
}
bool NativeWindow::is_visible() const {
  return IsWindowVisible(hwnd_);
}
bool NativeWindow::is_enabled() const {
  return IsWindowEnabled(hwnd_);
}

bool NativeWindow::is_decorated() const {
  return (GetWindowLongPtrW(hwnd_, GWL_STYLE) & WS_CAPTION) == WS_CAPTION;
}
bool NativeWindow::is_resizable() const {
  return GetWindowLongPtrW(hwnd_, GWL_STYLE) & WS_THICKFRAME;
}
bool NativeWindow::is_maximizable() const {
  return GetWindowLongPtrW(hwnd_, GWL_STYLE) & WS_MAXIMIZEBOX;
}
bool NativeWindow::is_minimizable() const {
  return GetWindowLongPtrW(hwnd_, GWL_STYLE) & WS_MINIMIZEBOX;
}
bool NativeWindow::is_closable() const {
  UINT state = GetMenuState(GetSystemMenu(hwnd_, FALSE), SC_CLOSE, MF_BYCOMMAND);
  return state != UINT(-1) && !(state & (MF_DISABLED | MF_GRAYED));
}
bool NativeWindow::is_always_on_top() const {
  return GetWindowLongPtrW(hwnd_, GWL_EXSTYLE) & WS_EX_TOPMOST;
}

void NativeWindow::toggle_maximize() {
  ShowWindow(hwnd_, IsZoomed(hwnd_) ? SW_RESTORE : SW_MAXIMIZE);
}

Position NativeWindow::webview_position() const {
  if (!webview_) return Position{};
  RECT area = webview_->area();
  return Position{double(area.left), double(area.top)};
}

Size NativeWindow::webview_size() const {
  if (!webview_) return Size{};
  RECT area = webview_->area();
  return Size{double(area.right - area.left), double(area.bottom - area.top)};
}

std::string NativeWindow::page_address() const {
  return webview_ ? webview_->page_address() : std::string();
}

// The close button's message, which goes the user's way through close-requested and the page.
void NativeWindow::request_close() {
  PostMessageW(hwnd_, WM_CLOSE, 0, 0);
}

void NativeWindow::evaluate_script(const std::string& script) {
  if (webview_) webview_->evaluate_script(script);
}

}  // namespace skiff::win32
