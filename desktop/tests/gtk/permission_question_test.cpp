// The site as the permission question names it: a long one keeps its end, which names the site.
#include "skiff/gtk/permission_question.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <string>

namespace skiff::gtk {
namespace {

TEST(PermissionQuestion, ALongSiteIsElidedFromTheLeft) {
  const std::string padding(180, 'a');
  struct Case {
    std::string site;
    std::size_t max_characters;
    std::string shown;
  };
  const Case cases[] = {
      {"erp.example.com", 48, "erp.example.com"},
      {"127.0.0.1:47913", 15, "127.0.0.1:47913"},
      {"erp.example.com", 10, "…ample.com"},
      // A host that starts like the ERP's and is another site: its end is what shows.
      {"erp.example.com." + padding + ".attacker.test", 24, "…aaaaaaaaa.attacker.test"},
      {"erp.example.com." + padding + ".attacker.test:8443", 24, "…aaaa.attacker.test:8443"},
      // Characters, not bytes: never half of one.
      {"bücher.example", 10, "…r.example"},
      {"ünïcödé.example", 12, "…ödé.example"},
  };
  for (const auto& c : cases) {
    std::string shown = elide_site(c.site, c.max_characters);
    EXPECT_EQ(shown, c.shown) << c.site;
    EXPECT_LE(std::size_t(g_utf8_strlen(shown.c_str(), -1)), c.max_characters) << c.site;
    EXPECT_TRUE(g_utf8_validate(shown.c_str(), -1, nullptr)) << c.site;
  }
}

}  // namespace
}  // namespace skiff::gtk
