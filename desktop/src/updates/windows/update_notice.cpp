#include "updates/windows/update_notice.hpp"

#include <windows.h>

#include <commctrl.h>

#include <system_error>
#include <thread>

#include "skiff/core/log/log.hpp"
#include "skiff/core/platform/windows/text.hpp"
#include "skiff/core/thread.hpp"
#include "skiff/win32/task_dialog.hpp"
#include "updates/feed.hpp"

namespace corvanta::updates::windows {

namespace {

constexpr int kRestartNow = 100;
constexpr int kLater = 101;

struct Notice {
  std::wstring title;
  std::wstring content;
  bool offer = false;  // "Restart now" and "Later", else OK
};

// Shows the notice; the button pressed, or 0 when none could be shown.
int show(const Notice& notice) {
  auto task_dialog = skiff::win32::find_task_dialog();
  if (!task_dialog) return 0;
  const TASKDIALOG_BUTTON buttons[] = {{kRestartNow, L"&Restart now"}, {kLater, L"&Later"}};
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof config;
  config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;
  config.pszWindowTitle = notice.title.c_str();
  config.pszMainIcon = TD_INFORMATION_ICON;
  config.pszMainInstruction = notice.title.c_str();
  config.pszContent = notice.content.c_str();
  if (notice.offer) {
    config.cButtons = UINT(std::size(buttons));
    config.pButtons = buttons;
    // A key pressed by chance never closes the client.
    config.nDefaultButton = kLater;
  } else {
    config.dwCommonButtons = TDCBF_OK_BUTTON;
  }
  int pressed = 0;
  return SUCCEEDED(task_dialog(&config, &pressed, nullptr, nullptr)) ? pressed : 0;
}

void show_on_own_thread(Notice notice, std::function<void(int)> pressed) {
  try {
    std::thread([notice = std::move(notice), pressed = std::move(pressed)] {
      skiff::set_current_thread_name("update-notice");
      int button = show(notice);
      if (pressed) pressed(button);
    }).detach();
  } catch (const std::system_error& error) {
    skiff::log::warn("updates", std::string("no update notice: ") + error.what());
  }
}

}  // namespace

void offer_update(const SemVer& version, const std::string& notes,
                  std::function<void(bool restart)> answered) {
  std::string content = notes.empty() ? "" : notice_notes(notes) + "\n\n";
  content +=
      "Restart now to install it: the page is asked first, as when you close Corvanta ERP, and "
      "opens again in the new version. Later installs it when you close Corvanta ERP.";
  show_on_own_thread(
      {skiff::to_wide("Corvanta ERP " + version.to_string() + " is ready."),
       skiff::to_wide(content), true},
      [answered = std::move(answered)](int button) { answered(button == kRestartNow); });
}

void tell_update_available(const SemVer& version) {
  show_on_own_thread(
      {skiff::to_wide("Corvanta ERP " + version.to_string() + " is available."),
       L"Your administrator installs the updates of Corvanta ERP on this computer.", false},
      nullptr);
}

}  // namespace corvanta::updates::windows
