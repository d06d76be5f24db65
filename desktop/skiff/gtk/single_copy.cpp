#include "skiff/gtk/single_copy.hpp"

#include <pwd.h>
#include <unistd.h>

#include <vector>

#include "skiff/core/diagnostic_output.hpp"
#include "skiff/core/log/log.hpp"
#include "skiff/gtk/profile.hpp"
#include "skiff/gtk/profile_lock.hpp"
#include "skiff/gtk/window.hpp"

namespace skiff::gtk {

namespace {

std::string account_home() {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return "";
  return found->pw_dir;
}

void say(const std::string& text) {
  log::info("start", text);
  write_diagnostic("Skiff: " + text + "\n");
}

std::string holder(long pid) {
  return pid > 0 ? " (process " + std::to_string(pid) + ")" : "";
}

// Another start asked for this copy: its first visible window comes to the front, with the
// time of the start that asked when its launcher gave one.
void present_window(GApplication*, gpointer runtime) {
  for (WindowHandle* window : static_cast<Runtime*>(runtime)->windows()) {
    auto* native = static_cast<NativeWindow*>(window);
    if (!native->is_visible()) continue;
    native->present();
    return;
  }
}

}  // namespace

std::string application_id(const std::string& identifier, const std::string& profile,
                           const std::string& home) {
  if (!home.empty() && profile == home + "/.local/share/" + identifier) return identifier;
  GText digest(g_compute_checksum_for_string(G_CHECKSUM_SHA256, profile.c_str(), -1));
  return identifier + ".Profile_" + std::string(digest.get(), 16);
}

std::optional<int> SingleCopy::claim(Runtime& runtime) {
  const AppInfo info = runtime.application().app_info();
  const std::string profile = profile_folders(info.identifier).data;
  // A profile folder that cannot be created stops the program when the window needs it.
  if (!create_folder(profile)) return std::nullopt;

  const std::string id = application_id(info.identifier, profile, account_home());
  application_ = adopt(gtk_application_new(
      g_application_id_is_valid(id.c_str()) ? id.c_str() : nullptr, G_APPLICATION_DEFAULT_FLAGS));
  auto* application = G_APPLICATION(application_.get());
  // Without a session bus this registers a copy that no other start can find.
  GErrorHolder not_registered;
  const bool registered = g_application_register(application, nullptr, not_registered.out());
  if (registered && g_application_get_is_remote(application)) {
    // The call goes out before the process ends; the running copy answers it on its loop.
    g_application_activate(application);
    if (GDBusConnection* bus = g_application_get_dbus_connection(application)) {
      g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    }
    say(info.name + " already runs with this profile: its window comes to the front");
    return 0;
  }

  const ProfileLock lock = lock_profile(profile);
  if (const auto* in_use = std::get_if<ProfileInUse>(&lock)) {
    if (!registered) {
      // The copy that owns the name did not answer the bus within its time limit.
      say(info.name + " already runs with this profile" + holder(in_use->pid) +
          " but does not answer: it must end before " + info.name + " can start again");
      return 1;
    }
    say(info.name + " already runs with this profile" + holder(in_use->pid) +
        " without the session bus: its window cannot be brought to the front");
    return 0;
  }
  if (const auto* failed = std::get_if<ProfileLockFailed>(&lock)) {
    log::warn("start", "the profile is not locked against a second copy: " + failed->error);
  }
  if (!registered) {
    log::warn("start", "not on the session bus: " + not_registered.message());
    return std::nullopt;
  }
  g_signal_connect(application, "activate", G_CALLBACK(present_window), &runtime);
  return std::nullopt;
}

}  // namespace skiff::gtk
