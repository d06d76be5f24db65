#include "skiff/win32/webview2/hang_question.hpp"

#include <commctrl.h>

#include "skiff/core/platform/windows/text.hpp"
#include "skiff/win32/task_dialog.hpp"

namespace skiff::win32::webview2 {

namespace {

constexpr int kWait = 100;
constexpr int kReload = 101;
constexpr wchar_t kExplanation[] =
    L"The page is busy and does not answer. Wait for it, or reload it: what was typed into it "
    L"since it stopped answering is then lost.";

}  // namespace

HRESULT CALLBACK HangQuestion::on_event(HWND dialog, UINT notification, WPARAM, LPARAM,
                                        LONG_PTR data) {
  auto* question = reinterpret_cast<HangQuestion*>(data);
  if (notification == TDN_CREATED) {
    question->dialog_ = dialog;
    // Taken away before the dialog was there.
    if (question->closed_) PostMessageW(dialog, TDM_CLICK_BUTTON, kWait, 0);
  } else if (notification == TDN_DESTROYED) {
    question->dialog_ = nullptr;
  }
  return S_OK;
}

std::optional<bool> HangQuestion::ask(HWND owner, const std::string& question) {
  auto task_dialog = find_task_dialog();
  if (!task_dialog || showing_) return std::nullopt;
  const std::wstring text = to_wide(question);
  const TASKDIALOG_BUTTON buttons[] = {{kWait, L"&Wait"}, {kReload, L"&Reload page"}};
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof config;
  config.hwndParent = owner;
  config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;
  config.pszWindowTitle = text.c_str();
  config.pszMainIcon = TD_WARNING_ICON;
  config.pszMainInstruction = text.c_str();
  config.pszContent = kExplanation;
  config.cButtons = UINT(std::size(buttons));
  config.pButtons = buttons;
  config.nDefaultButton = kWait;
  config.pfCallback = on_event;
  config.lpCallbackData = reinterpret_cast<LONG_PTR>(this);
  showing_ = true;
  closed_ = false;
  int pressed = 0;
  const HRESULT shown = task_dialog(&config, &pressed, nullptr, nullptr);
  showing_ = false;
  if (FAILED(shown) || closed_) return std::nullopt;
  return pressed == kReload;
}

void HangQuestion::close() {
  if (!showing_) return;
  closed_ = true;
  if (dialog_) PostMessageW(dialog_, TDM_CLICK_BUTTON, kWait, 0);
}

}  // namespace skiff::win32::webview2
