#include "access/page_scripts.hpp"

#include <gtest/gtest.h>

#include "skiff/core/bridge_script.hpp"
#include "skiff/core/names.hpp"
#include "skiff/core/scripts/scripts.hpp"

namespace corvanta::access {
namespace {

TEST(PageScripts, ShellScriptsCarryTheLabelsAndPlatformValues) {
  auto windows = shell_scripts({"main", "main-view"}, {"windows", false, false});
  ASSERT_EQ(windows.size(), 1u);
  for (std::string_view part :
       {"const osName = \"windows\";", "const localScheme = \"http\";",
        "const windowLabel = \"main\";", "const webviewLabel = \"main-view\";",
        "const pathSeparator = \"\\\\\";", "const pathDelimiter = \";\";"})
    EXPECT_NE(windows[0].find(part), std::string::npos) << part;

  auto posix = shell_scripts({"main", "main"}, {"linux", true, false});
  for (std::string_view part : {"const osName = \"linux\";", "const localScheme = \"https\";",
                                "const pathSeparator = \"/\";", "const pathDelimiter = \":\";"})
    EXPECT_NE(posix[0].find(part), std::string::npos) << part;
  EXPECT_EQ(posix[0].find("__"), posix[0].find("__SKIFF"));  // no placeholder left
}

TEST(PageScripts, PrototypeFreezingComesFirstOnlyWhenSwitchedOn) {
  auto frozen = shell_scripts({"main", "main"}, {"linux", false, true});
  ASSERT_EQ(frozen.size(), 2u);
  EXPECT_EQ(frozen[0], "Object.freeze(Object.prototype)");
  for (const auto& script : shell_scripts({"main", "main"}, {"linux", false, false}))
    EXPECT_EQ(script.find("Object.freeze(Object.prototype)"), std::string::npos);
}

TEST(PageScripts, LabelsAreWrittenAsStringLiterals) {
  auto scripts = shell_scripts({"a\"b</script>\\", "v"}, {"linux", false, false});
  EXPECT_NE(scripts[0].find("const windowLabel = \"a\\\"b</script>\\\\\";"), std::string::npos);
}

// The page scripts spell the shell's fixed names themselves; they must agree with the shell.
TEST(PageScripts, ScriptsUseTheShellsNames) {
  const std::string bridge = skiff::render_bridge_script("k");
  for (std::string_view name : {skiff::names::kInvokeKeyHeader, skiff::names::kCallbackHeader,
                                skiff::names::kErrorHeader, skiff::names::kReplyStatusHeader,
                                skiff::names::kChannelInvokeKey, skiff::names::kInternalsGlobal})
    EXPECT_NE(bridge.find(std::string("'").append(name).append("'")), std::string::npos) << name;
  const std::string internals(skiff::scripts::kShellInternals);
  for (std::string_view name : {skiff::names::kShellFlagGlobal, skiff::names::kInternalsGlobal,
                                skiff::names::kEventHelperGlobal})
    EXPECT_NE(internals.find(std::string("'").append(name).append("'")), std::string::npos) << name;
  EXPECT_NE(internals.find("__SKIFF_EVENT_HELPER__"), std::string::npos);
  EXPECT_NE(std::string(skiff::scripts::kLinuxChannelScript)
                .find("messageHandlers." + std::string(skiff::names::kScriptMessageHandler) + "."),
            std::string::npos);
}

}  // namespace
}  // namespace corvanta::access
