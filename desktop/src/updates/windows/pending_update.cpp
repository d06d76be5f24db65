#include "updates/windows/pending_update.hpp"

#include <windows.h>

#include "skiff/core/log/log.hpp"
#include "updates/restart.hpp"
#include "updates/windows/installer_launch.hpp"
#include "updates/windows/updates_folder.hpp"

namespace corvanta::updates::windows {

namespace {

constexpr wchar_t kResumeFile[] = L"\\resume-page";
constexpr wchar_t kInstallingFile[] = L"\\installing";
constexpr std::size_t kLargestKeptFile = 16 * 1024;

struct Pending {
  std::wstring installer;
  SemVer version;
  bool restart = false;
  std::string page;
};

std::optional<Pending>& pending() {
  static std::optional<Pending> update;
  return update;
}

// Reads and removes one of the folder's files; a folder that is not there is not made.
std::optional<std::string> take_file(const wchar_t* name) {
  auto folder = updates_folder_path();
  if (!folder) return std::nullopt;
  const std::wstring path = *folder + name;
  auto text = read_small_file(path, kLargestKeptFile);
  if (text) DeleteFileW(path.c_str());
  return text;
}

}  // namespace

bool update_ready(const std::wstring& installer, const SemVer& version) {
  auto& update = pending();
  if (update && update->installer == installer) return false;
  update = Pending{installer, version, false, {}};
  return true;
}

void restart_for_update(const std::string& page) {
  auto& update = pending();
  if (!update) return;
  update->restart = true;
  update->page = page;
}

void install_pending_update() {
  auto& update = pending();
  if (!update) return;
  const std::string version = update->version.to_string();
  auto folder = updates_folder();
  if (!folder) {
    skiff::log::warn("updates", "Corvanta ERP " + version + " is not installed: " + folder.error());
    return;
  }
  // What the next start reads; a page that cannot be kept only means the start page.
  write_small_file(*folder + kResumeFile, update->restart ? update->page : "");
  if (!write_small_file(*folder + kInstallingFile, version)) {
    skiff::log::warn("updates", "Corvanta ERP " + version +
                                    " is not installed: the updates folder cannot be written");
    return;
  }
  if (auto started = launch_installer_after_exit(update->installer, update->restart); !started) {
    DeleteFileW((*folder + kInstallingFile).c_str());
    skiff::log::warn("updates",
                     "Corvanta ERP " + version + " is not installed: " + started.error());
    return;
  }
  skiff::log::info("updates", "installing Corvanta ERP " + version +
                                  (update->restart ? " and starting it again" : " at exit"));
}

std::optional<skiff::Url> take_page_to_resume(const skiff::Url& start) {
  auto saved = take_file(kResumeFile);
  return saved ? page_to_resume(*saved, start) : std::nullopt;
}

void report_last_update(const SemVer& running) {
  auto installing = take_file(kInstallingFile);
  if (!installing) return;
  auto installed = installed_update(*installing, running);
  if (!installed) return;
  if (installed->went_through)
    skiff::log::info("updates", installed->line);
  else
    skiff::log::warn("updates", installed->line);
}

}  // namespace corvanta::updates::windows
