// The name a copy takes on the session bus: the identifier for the account's own profile, a
// name of the profile's own for any other.
#include "skiff/gtk/single_copy.hpp"

#include <gtest/gtest.h>

#include <string>

namespace skiff::gtk {
namespace {

constexpr const char* kIdentifier = "com.corvanta.erp";

TEST(SingleCopyName, TheAccountsOwnProfileHasTheIdentifier) {
  EXPECT_EQ(application_id(kIdentifier, "/home/ana/.local/share/com.corvanta.erp", "/home/ana"),
            kIdentifier);
}

TEST(SingleCopyName, EveryOtherProfileHasANameOfItsOwn) {
  const std::string profiles[] = {
      "/home/ana/data/com.corvanta.erp",               // another XDG_DATA_HOME
      "/tmp/test-home/.local/share/com.corvanta.erp",  // another HOME
      "/home/ana/.local/share/com.corvanta.erp/",
      "/home/ana2/.local/share/com.corvanta.erp",
  };
  for (const auto& profile : profiles) {
    SCOPED_TRACE(profile);
    const std::string id = application_id(kIdentifier, profile, "/home/ana");
    EXPECT_TRUE(g_application_id_is_valid(id.c_str()));
    EXPECT_EQ(id.rfind(std::string(kIdentifier) + ".Profile_", 0), 0u);
    EXPECT_EQ(id, application_id(kIdentifier, profile, "/home/ana"));
    for (const auto& other : profiles) {
      if (other != profile) {
        EXPECT_NE(id, application_id(kIdentifier, other, "/home/ana"));
      }
    }
  }
  // Without a home in the password database no profile is the account's own.
  EXPECT_NE(application_id(kIdentifier, "/.local/share/com.corvanta.erp", ""), kIdentifier);
}

}  // namespace
}  // namespace skiff::gtk
