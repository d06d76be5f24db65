#include "updates/windows/updater.hpp"

#include <windows.h>

#include <chrono>
#include <system_error>
#include <thread>

#include "skiff/core/log/log.hpp"
#include "skiff/core/platform/windows/folders.hpp"
#include "skiff/core/platform/windows/text.hpp"
#include "skiff/core/thread.hpp"
#include "updates/windows/updates_folder.hpp"

namespace corvanta::updates::windows {

namespace {

constexpr auto kInterval = std::chrono::hours(24);

std::optional<std::string> policy_string(HKEY root, std::string_view value) {
  const std::wstring key = skiff::to_wide(kPolicyKey);
  const std::wstring name = skiff::to_wide(value);
  DWORD bytes = 0;
  if (RegGetValueW(root, key.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr, nullptr, &bytes) !=
          ERROR_SUCCESS ||
      bytes < sizeof(wchar_t))
    return std::nullopt;
  std::wstring text(bytes / sizeof(wchar_t), L'\0');
  if (RegGetValueW(root, key.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr, text.data(), &bytes) !=
      ERROR_SUCCESS)
    return std::nullopt;
  text.resize(wcsnlen(text.c_str(), text.size()));
  return skiff::to_utf8(text);
}

PolicyValues policy_values(HKEY root) {
  return {policy_string(root, kModeValue), policy_string(root, kFeedValue)};
}

std::wstring folder_of(const std::wstring& file) {
  auto slash = file.find_last_of(L"\\/");
  return slash == std::wstring::npos ? L"" : file.substr(0, slash);
}

// The per-user installer's programs folder, as it names it: "$LOCALAPPDATA\Programs".
InstallScope scope_of(const UpdaterSetup& setup) {
  auto local = skiff::known_folder_path(FOLDERID_LocalAppData);
  return install_scope(setup.bundle_type, skiff::to_utf8(folder_of(setup.program)),
                       local ? skiff::to_utf8(*local + L"\\Programs") : "");
}

// The version the user was last told of, kept in the updates folder.
std::optional<SemVer> read_notified(const std::wstring& file) {
  auto text = read_small_file(file, 256);
  if (!text) return std::nullopt;
  auto version = parse_semver(*text);
  return version ? std::optional<SemVer>(*version) : std::nullopt;
}

void log_outcome(const CheckOutcome& outcome, const std::string& problem) {
  using Kind = CheckOutcome::Kind;
  if (!problem.empty()) skiff::log::warn("updates", "updates are off: " + problem);
  std::string version = outcome.feed ? outcome.feed->version.to_string() : "";
  switch (outcome.kind) {
    case Kind::nothing:
      if (!outcome.reason.empty()) skiff::log::info("updates", "no update: " + outcome.reason);
      return;
    case Kind::notify:
      skiff::log::info("updates", "Corvanta ERP " + version +
                                      " is available; the administrator installs updates");
      return;
    case Kind::ready:
      skiff::log::info("updates", "Corvanta ERP " + version + " is downloaded and checked");
      return;
    case Kind::refused:
      skiff::log::warn("updates", "update refused: " + outcome.reason);
      return;
    case Kind::unreachable:
      skiff::log::info("updates", "no update check: " + outcome.reason + "; trying again later");
      return;
  }
}

}  // namespace

std::wstring running_program_file() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

CheckOutcome run_update_check(const UpdaterSetup& setup) {
  auto policy = resolve_policy(policy_values(HKEY_LOCAL_MACHINE), policy_values(HKEY_CURRENT_USER),
                               scope_of(setup), setup.built_in_feed, setup.transport);
  CheckOutcome result;
  if (policy.mode == UpdateMode::off || !policy.feed) {
    log_outcome(result, policy.problem);
    return result;
  }
  auto folder = updates_folder();
  if (!folder) {
    result.kind = CheckOutcome::Kind::unreachable;
    result.reason = folder.error();
    log_outcome(result, "");
    return result;
  }
  const std::wstring notified_file = *folder + L"\\notified";
  CheckSettings settings{policy.mode,
                         *policy.feed,
                         setup.transport,
                         setup.running,
                         setup.program,
                         *folder,
                         read_notified(notified_file)};
  result = check_for_update(settings);
  if (result.kind == CheckOutcome::Kind::notify)
    write_small_file(notified_file, result.feed->version.to_string());
  log_outcome(result, "");
  return result;
}

void start_update_checks(UpdaterSetup setup) {
  // The thread runs until the process ends; a download it leaves is resumed by the next start.
  try {
    std::thread([setup = std::move(setup)] {
      skiff::set_current_thread_name("update-checks");
      skiff::prepare_thread_for_overflow_report();
      for (;;) {
        CheckOutcome outcome = run_update_check(setup);
        if (setup.on_outcome) setup.on_outcome(outcome);
        std::this_thread::sleep_for(kInterval);
      }
    }).detach();
  } catch (const std::system_error& error) {
    skiff::log::warn("updates", std::string("no update checks: ") + error.what());
  }
}

}  // namespace corvanta::updates::windows
