#include "skiff/win32/missing_runtime_dialog.hpp"

#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <string>

#include "skiff/win32/task_dialog.hpp"

namespace skiff::win32 {

namespace {

HRESULT CALLBACK on_dialog_event(HWND, UINT notification, WPARAM, LPARAM lparam, LONG_PTR) {
  if (notification == TDN_HYPERLINK_CLICKED) {
    ShellExecuteW(nullptr, nullptr, reinterpret_cast<const wchar_t*>(lparam), nullptr, nullptr,
                  SW_SHOWNORMAL);
  }
  return S_OK;
}

}  // namespace

void show_missing_runtime_dialog() {
  const std::wstring page = kWebviewDownloadPage;
  const std::wstring text =
      L"Could not find the WebView2 Runtime.\n\n"
      L"Make sure it is installed or download it from <A href=\"" +
      page + L"\">" + page +
      L"</A>\n\n"
      L"You may have it installed on another user account, but it is not "
      L"available for this one.\n";
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof config;
  config.hwndParent = nullptr;
  config.dwFlags = TDF_ENABLE_HYPERLINKS | TDF_ALLOW_DIALOG_CANCELLATION;
  config.dwCommonButtons = TDCBF_OK_BUTTON;
  config.pszWindowTitle = L"Error";
  config.pszMainIcon = TD_ERROR_ICON;
  config.pszContent = text.c_str();
  config.pfCallback = on_dialog_event;
  if (auto task_dialog = find_task_dialog()) task_dialog(&config, nullptr, nullptr, nullptr);
}

}  // namespace skiff::win32
