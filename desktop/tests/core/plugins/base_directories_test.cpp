#include "skiff/core/plugins/base_directories.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace skiff::plugins {
namespace {

TEST(BaseDirectories, RefusesUnknownNames) {
  for (std::string_view name : {"", "Home", "appdata", "../home", "homes"}) {
    auto folder = base_directory(name, "com.corvanta.erp");
    EXPECT_FALSE(folder.value) << name;
    EXPECT_EQ(folder.error, "unknown base directory " + std::string(name));
  }
}

TEST(BaseDirectories, ApplicationFoldersAreNamedByTheIdentifier) {
  for (std::string_view name : {"appConfig", "appData", "appLocalData", "appCache", "appLog"}) {
    auto folder = base_directory(name, "com.corvanta.erp");
    ASSERT_TRUE(folder.value) << name << ": " << folder.error;
    EXPECT_NE(folder.value->find("com.corvanta.erp"), std::string::npos) << *folder.value;
    EXPECT_TRUE(path_is_absolute(kPlatformPathStyle, *folder.value)) << *folder.value;
  }
  auto executable = base_directory("executable", "x");
  ASSERT_TRUE(executable.value);
  EXPECT_TRUE(std::filesystem::is_directory(*executable.value)) << *executable.value;
}

#ifndef _WIN32
// The XDG variables and user-dirs.dirs of a home of the test's own.
class XdgHome : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ =
        std::filesystem::temp_directory_path() / ("skiff-base-dirs-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home_ / ".config");
    for (const char* name :
         {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
      ::unsetenv(name);
    }
    ::setenv("HOME", home_.c_str(), 1);
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
    std::filesystem::remove_all(home_);
  }
  std::string home() const { return home_.string(); }

  std::filesystem::path home_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(XdgHome, FollowsTheXdgVariablesWithTheirDefaults) {
  EXPECT_EQ(base_directory("home", "id").value, home());
  EXPECT_EQ(base_directory("data", "id").value, home() + "/.local/share");
  EXPECT_EQ(base_directory("appData", "id").value, home() + "/.local/share/id");
  EXPECT_EQ(base_directory("appLog", "id").value, home() + "/.local/share/id/logs");
  EXPECT_EQ(base_directory("appCache", "id").value, home() + "/.cache/id");
  EXPECT_EQ(base_directory("appConfig", "id").value, home() + "/.config/id");
  EXPECT_EQ(base_directory("runtime", "id").error, "the runtime folder is not known here");

  ::setenv("XDG_DATA_HOME", "/srv/data", 1);
  ::setenv("XDG_CACHE_HOME", "relative/is/ignored", 1);
  ::setenv("XDG_RUNTIME_DIR", "/run/user/1000", 1);
  EXPECT_EQ(base_directory("appData", "id").value, "/srv/data/id");
  EXPECT_EQ(base_directory("cache", "id").value, home() + "/.cache");
  EXPECT_EQ(base_directory("runtime", "id").value, "/run/user/1000");
}

TEST_F(XdgHome, ReadsTheUserFoldersFromUserDirs) {
  EXPECT_EQ(base_directory("download", "id").error, "the download folder is not known here");
  std::ofstream(home_ / ".config" / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                      << "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
                                                      << "XDG_MUSIC_DIR=\"/media/music\"\n"
                                                      << "XDG_VIDEOS_DIR=relative\n";
  EXPECT_EQ(base_directory("download", "id").value, home() + "/Downloads");
  EXPECT_EQ(base_directory("audio", "id").value, "/media/music");
  EXPECT_FALSE(base_directory("video", "id").value);
}
#endif

}  // namespace
}  // namespace skiff::plugins
