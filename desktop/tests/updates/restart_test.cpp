#include "updates/restart.hpp"

#include <gtest/gtest.h>

namespace corvanta::updates {
namespace {

TEST(PageToResume, OnlyAPageOfTheStartAddressesOriginIsOpenedAgain) {
  auto start = skiff::Url::parse("https://erp.corvanta.com/");
  ASSERT_TRUE(start);
  struct Case {
    std::string_view saved;
    std::optional<std::string_view> opened;
  };
  const Case cases[] = {
      {"https://erp.corvanta.com/orders/42?tab=lines#total\r\n",
       "https://erp.corvanta.com/orders/42?tab=lines#total"},
      {"https://ERP.corvanta.com:443/a", "https://erp.corvanta.com/a"},
      {"https://erp.corvanta.com.evil.example/orders", {}},
      {"http://erp.corvanta.com/orders", {}},
      {"https://erp.corvanta.com:8443/orders", {}},
      {"https://user:secret@erp.corvanta.com/orders", {}},
      {"skiff://localhost/connection.html", {}},
      {"about:blank", {}},
      {"data:text/html,<p>hi", {}},
      {"not an address", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    auto opened = page_to_resume(c.saved, *start);
    if (c.opened) {
      ASSERT_TRUE(opened) << c.saved;
      EXPECT_EQ(opened->serialize(), *c.opened);
    } else {
      EXPECT_FALSE(opened) << c.saved;
    }
  }
  std::string endless = "https://erp.corvanta.com/" + std::string(9000, 'a');
  EXPECT_FALSE(page_to_resume(endless, *start));
}

TEST(InstalledUpdateLine, SaysWhetherTheInstallerPutTheVersionThere) {
  auto running = parse_semver("1.3.0");
  ASSERT_TRUE(running);
  auto installed = installed_update("1.3.0\n", *running);
  ASSERT_TRUE(installed);
  EXPECT_TRUE(installed->went_through);
  EXPECT_EQ(installed->line, "Corvanta ERP 1.3.0 is installed: the update to 1.3.0 went through");
  auto failed = installed_update("1.4.0", *running);
  ASSERT_TRUE(failed);
  EXPECT_FALSE(failed->went_through);
  EXPECT_EQ(failed->line,
            "the update to Corvanta ERP 1.4.0 was not installed (still 1.3.0); the installer's "
            "log is %TEMP%\\corvanta-erp-setup.log");
  EXPECT_FALSE(installed_update("garbage", *running));
}

}  // namespace
}  // namespace corvanta::updates
