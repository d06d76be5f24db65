#include "updates/policy.hpp"

#include <gtest/gtest.h>

namespace corvanta::updates {
namespace {

constexpr std::string_view kBuiltIn = "https://erp.corvanta.com/desktop/releases/windows-x64.json";
constexpr std::string_view kMirror = "https://mirror.corp.example/erp/windows-x64.json";

TEST(InstallScope, IsPerUserOnlyForTheUserInstallerInTheUsersProgramsFolder) {
  struct Case {
    std::optional<std::string> bundle;
    std::string_view folder;
    InstallScope expected;
  };
  const std::string_view programs = "C:\\Users\\ana\\AppData\\Local\\Programs";
  const Case cases[] = {
      {"nsis", "C:\\Users\\ana\\AppData\\Local\\Programs\\Corvanta ERP", InstallScope::per_user},
      {"nsis", "c:/users/ANA/appdata/local/programs/Corvanta ERP", InstallScope::per_user},
      {"nsis", "C:\\Program Files\\Corvanta ERP", InstallScope::per_machine},
      {"nsis", "C:\\Users\\ana\\AppData\\Local\\ProgramsOther\\Corvanta ERP",
       InstallScope::per_machine},
      {"nsis", "D:\\Tools\\Corvanta ERP", InstallScope::per_machine},
      {"msi", "C:\\Users\\ana\\AppData\\Local\\Programs\\Corvanta ERP", InstallScope::per_machine},
      {std::nullopt, "C:\\Users\\ana\\AppData\\Local\\Programs\\Corvanta ERP",
       InstallScope::per_machine},
  };
  for (const auto& c : cases)
    EXPECT_EQ(install_scope(c.bundle, c.folder, programs), c.expected) << c.folder;
  EXPECT_EQ(install_scope("nsis", "C:\\Corvanta ERP", ""), InstallScope::per_machine);
}

TEST(UpdatePolicy, TakesTheMachineOverTheUserOverTheInstallsDefault) {
  struct Case {
    const char* name;
    PolicyValues machine;
    PolicyValues user;
    InstallScope scope;
    UpdateMode mode;
    std::string_view feed;  // empty: none
    std::string_view problem;
  };
  const Case cases[] = {
      {"per-user default", {}, {}, InstallScope::per_user, UpdateMode::install, kBuiltIn, ""},
      {"per-machine default", {}, {}, InstallScope::per_machine, UpdateMode::off, "", ""},
      {"user off", {}, {"off", {}}, InstallScope::per_user, UpdateMode::off, "", ""},
      {"user notify", {}, {"notify", {}}, InstallScope::per_user, UpdateMode::notify, kBuiltIn, ""},
      {"machine over user",
       {"notify", {}},
       {"install", {}},
       InstallScope::per_user,
       UpdateMode::notify,
       kBuiltIn,
       ""},
      {"machine off over user",
       {"off", {}},
       {"install", {}},
       InstallScope::per_user,
       UpdateMode::off,
       "",
       ""},
      {"per machine notifies",
       {"notify", {}},
       {},
       InstallScope::per_machine,
       UpdateMode::notify,
       kBuiltIn,
       ""},
      {"per machine never installs",
       {"install", {}},
       {},
       InstallScope::per_machine,
       UpdateMode::notify,
       kBuiltIn,
       ""},
      {"machine mirror",
       {{}, std::string(kMirror)},
       {},
       InstallScope::per_user,
       UpdateMode::install,
       kMirror,
       ""},
      {"user mirror",
       {},
       {{}, std::string(kMirror)},
       InstallScope::per_user,
       UpdateMode::install,
       kMirror,
       ""},
      {"machine mirror over user's",
       {{}, std::string(kMirror)},
       {{}, "https://other.example/feed.json"},
       InstallScope::per_user,
       UpdateMode::install,
       kMirror,
       ""},
      {"mode and mirror from different levels",
       {"notify", {}},
       {{}, std::string(kMirror)},
       InstallScope::per_machine,
       UpdateMode::notify,
       kMirror,
       ""},
      {"unknown mode",
       {"sometimes", {}},
       {"install", {}},
       InstallScope::per_user,
       UpdateMode::off,
       "",
       "the policy's update mode \"sometimes\" is none of off, notify, install"},
      {"plain mirror",
       {{}, "http://mirror.corp.example/feed.json"},
       {},
       InstallScope::per_user,
       UpdateMode::off,
       "",
       "the policy's feed address: the feed address is not HTTPS"},
  };
  for (const auto& c : cases) {
    auto policy = resolve_policy(c.machine, c.user, c.scope, kBuiltIn, Transport::https_only);
    EXPECT_EQ(policy.mode, c.mode) << c.name;
    EXPECT_EQ(policy.feed ? policy.feed->serialize() : "", c.feed) << c.name;
    EXPECT_EQ(policy.problem, c.problem) << c.name;
  }
}

TEST(UpdatePolicy, FollowsTheBuiltInAddressOfTheBuild) {
  auto none = resolve_policy({}, {}, InstallScope::per_user, "", Transport::https_only);
  EXPECT_EQ(none.mode, UpdateMode::off);
  EXPECT_EQ(none.problem, "");

  auto plain = resolve_policy({}, {}, InstallScope::per_user, "http://127.0.0.1:8000/feed.json",
                              Transport::https_only);
  EXPECT_EQ(plain.mode, UpdateMode::off);
  EXPECT_EQ(plain.problem, "the built-in feed address: the feed address is not HTTPS");

  auto loopback = resolve_policy({}, {}, InstallScope::per_user, "http://127.0.0.1:8000/feed.json",
                                 Transport::loopback_http_too);
  EXPECT_EQ(loopback.mode, UpdateMode::install);
}

}  // namespace
}  // namespace corvanta::updates
