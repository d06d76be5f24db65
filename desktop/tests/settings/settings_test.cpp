#include "settings/app_settings.hpp"

#include <gtest/gtest.h>

#include "settings/app_info.hpp"

namespace corvanta {
namespace {

TEST(Settings, HoldTheProgramsIdentityAndPackageRecord) {
  auto built = build_settings("https://erp.corvanta.com/", "1.0.0");
  ASSERT_TRUE(built) << built.error();
  const auto& [settings, package] = *built;
  EXPECT_EQ(settings.identifier, "com.corvanta.erp");
  EXPECT_EQ(package.name, "Corvanta ERP");
  EXPECT_EQ(package.version, (SemVer{1, 0, 0, "", ""}));
  EXPECT_EQ(package.authors, "Corvanta");
  EXPECT_EQ(package.description, "Corvanta ERP Desktop Application");
  EXPECT_EQ(package.package_name, "corvanta-erp");
  EXPECT_EQ(settings.bundle.icons, (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png",
                                                             "icons/128x128@2x.png",
                                                             "icons/icon.icns", "icons/icon.ico"}));
  EXPECT_FALSE(settings.security.csp);
  EXPECT_FALSE(settings.security.freeze_prototype);
  EXPECT_FALSE(settings.app.with_global_api);
  EXPECT_FALSE(settings.build.frontend_is_url());
  EXPECT_TRUE(settings.plugins.empty());

  auto info = app_info(settings, package);
  EXPECT_EQ(info.name, "Corvanta ERP");
  EXPECT_EQ(info.version, "1.0.0");
  EXPECT_EQ(info.identifier, "com.corvanta.erp");
}

TEST(Settings, DescribeTheMainWindow) {
  auto built = build_settings("https://erp.corvanta.com/", "1.0.0");
  ASSERT_TRUE(built);
  ASSERT_EQ(built->settings.windows.size(), 1u);
  const WindowRecord& w = built->settings.windows[0];
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.title, "Corvanta ERP");
  const auto& url = std::get<ExternalAddress>(w.url).url;
  EXPECT_EQ(url.scheme(), "https");
  EXPECT_EQ(url.host(), "erp.corvanta.com");
  EXPECT_EQ(url.path(), "/");
  EXPECT_EQ(w.width, 1440);
  EXPECT_EQ(w.height, 900);
  EXPECT_EQ(w.min_width, 1024);
  EXPECT_EQ(w.min_height, 700);
  EXPECT_FALSE(w.max_width);
  EXPECT_FALSE(w.max_height);
  EXPECT_TRUE(w.center && w.resizable && w.maximizable && w.minimizable && w.closable);
  EXPECT_TRUE(w.focus && w.visible && w.decorations && w.drag_drop_enabled && w.create);
  EXPECT_FALSE(w.fullscreen || w.maximized || w.skip_taskbar || w.always_on_top);
  EXPECT_FALSE(w.zoom_hotkeys_enabled || w.incognito || w.use_https_scheme);
  EXPECT_FALSE(w.theme || w.devtools || w.user_agent || w.additional_browser_args || w.proxy_url);
}

TEST(Settings, CarryTheParsersErrorOnABadAddressOrVersion) {
  const auto bad_address = build_settings("not a url", "1.0.0");
  ASSERT_FALSE(bad_address);
  EXPECT_EQ(bad_address.error(), "relative URL without a base");
  const auto bad_version = build_settings("https://erp.corvanta.com/", "1.0");
  ASSERT_FALSE(bad_version);
  EXPECT_EQ(
      bad_version.error(),
      "invalid version 1.0: unexpected end of input after minor version number, expected '.'");
}

}  // namespace
}  // namespace corvanta
