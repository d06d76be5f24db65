#include "skiff/core/plugins/base_directories.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "skiff/core/plugins/path_ops.hpp"

namespace skiff::plugins {
namespace {

TEST(BaseDirectories, RefusesUnknownNames) {
  for (std::string_view name : {"", "Home", "appdata", "../home", "homes"}) {
    auto folder = base_directory(name, "com.corvanta.erp");
    ASSERT_FALSE(folder) << name;
    EXPECT_EQ(folder.error(), "unknown base directory " + std::string(name));
  }
}

TEST(BaseDirectories, ApplicationFoldersAreNamedByTheIdentifier) {
  for (std::string_view name : {"appConfig", "appData", "appLocalData", "appCache", "appLog"}) {
    auto folder = base_directory(name, "com.corvanta.erp");
    ASSERT_TRUE(folder) << name << ": " << folder.error();
    EXPECT_NE(folder->find("com.corvanta.erp"), std::string::npos) << *folder;
    EXPECT_TRUE(path_is_absolute(kPlatformPathStyle, *folder)) << *folder;
  }
  auto executable = base_directory("executable", "x");
  ASSERT_TRUE(executable);
  EXPECT_TRUE(std::filesystem::is_directory(*executable)) << *executable;
}

#ifndef _WIN32
std::optional<std::string> folder_of(std::string_view name) {
  auto folder = base_directory(name, "id");
  return folder ? std::optional(*folder) : std::nullopt;
}

std::string refusal_of(std::string_view name) {
  auto folder = base_directory(name, "id");
  return folder ? "<no refusal>" : folder.error();
}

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
  EXPECT_EQ(folder_of("home"), home());
  EXPECT_EQ(folder_of("data"), home() + "/.local/share");
  EXPECT_EQ(folder_of("appData"), home() + "/.local/share/id");
  EXPECT_EQ(folder_of("appLog"), home() + "/.local/share/id/logs");
  EXPECT_EQ(folder_of("appCache"), home() + "/.cache/id");
  EXPECT_EQ(folder_of("appConfig"), home() + "/.config/id");
  EXPECT_EQ(refusal_of("runtime"), "the runtime folder is not known here");

  ::setenv("XDG_DATA_HOME", "/srv/data", 1);
  ::setenv("XDG_CACHE_HOME", "relative/is/ignored", 1);
  ::setenv("XDG_RUNTIME_DIR", "/run/user/1000", 1);
  EXPECT_EQ(folder_of("appData"), "/srv/data/id");
  EXPECT_EQ(folder_of("cache"), home() + "/.cache");
  EXPECT_EQ(folder_of("runtime"), "/run/user/1000");
}

TEST_F(XdgHome, ReadsTheUserFoldersFromUserDirs) {
  EXPECT_EQ(refusal_of("download"), "the download folder is not known here");
  std::ofstream(home_ / ".config" / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                      << "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
                                                      << "XDG_MUSIC_DIR=\"/media/music\"\n"
                                                      << "XDG_VIDEOS_DIR=relative\n";
  EXPECT_EQ(folder_of("download"), home() + "/Downloads");
  EXPECT_EQ(folder_of("audio"), "/media/music");
  EXPECT_FALSE(folder_of("video"));
}
#endif

}  // namespace
}  // namespace skiff::plugins
