// Writes the page scripts as the shell renders them, for both platforms, so that the Node
// test can run the very text that pages receive: <dir>/<platform>/bridge.js, internals.js,
// channel.js (the backend's message channel; for Linux also channel_world.js, its script in the
// channel's script world), with <platform> "windows", "windows_https" (the
// https-scheme option) or "linux", and <dir>/reply.js, the reply script to a
// message-channel call of the document "__DOCUMENT__".
#include <filesystem>
#include <fstream>
#include <iostream>

#include "skiff/core/bridge/channel_message.hpp"
#include "skiff/core/bridge/page_scripts.hpp"

// The backends' channel scripts, compiled into this tool from their folders.
namespace skiff::testing {
extern const std::string_view kWindowsChannelScript;
extern const std::string_view kLinuxChannelScript;
extern const std::string_view kLinuxChannelWorldScript;
}  // namespace skiff::testing

namespace {

// The key the Node test expects in every call.
constexpr std::string_view kTestKey = "test-key-0123456789A";

bool write(const std::filesystem::path& path, std::string_view text) {
  std::ofstream file(path, std::ios::binary);
  file << text;
  return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: render_page_scripts <output folder>\n";
    return 2;
  }
  // Each platform's page path, and the Windows one with the https scheme.
  struct PagePath {
    std::string_view folder;
    const skiff::PagePlatform& pages;
    bool use_https;
    std::string_view channel_script;
  };
  const PagePath paths[] = {
      {"windows", skiff::windows_pages(), false, skiff::testing::kWindowsChannelScript},
      {"windows_https", skiff::windows_pages(), true, skiff::testing::kWindowsChannelScript},
      {"linux", skiff::linux_pages(), false, skiff::testing::kLinuxChannelScript},
  };
  for (const PagePath& path : paths) {
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / path.folder;
    std::filesystem::create_directories(folder);
    auto scripts = skiff::bridge::document_start_scripts(
        skiff::bridge::render_bridge_script(
            kTestKey, skiff::bridge::endpoint_address(path.pages.convention, path.use_https)),
        skiff::bridge::shell_scripts({"main", "main"}, {path.pages.os_name, path.use_https, false}),
        {}, path.channel_script);
    if (!write(folder / "bridge.js", scripts[0]) || !write(folder / "internals.js", scripts[1]) ||
        !write(folder / "channel.js", scripts[2])) {
      std::cerr << "cannot write the scripts to " << folder << "\n";
      return 1;
    }
  }
  const std::filesystem::path linux_world =
      std::filesystem::path(argv[1]) / "linux" / "channel_world.js";
  if (!write(linux_world,
             skiff::bridge::with_shared_names(skiff::testing::kLinuxChannelWorldScript))) {
    std::cerr << "cannot write the scripts to " << linux_world << "\n";
    return 1;
  }
  const std::string reply = skiff::bridge::channel_reply_script(skiff::Reply::success("delivered"),
                                                                "__DOCUMENT__", 4242, 4343);
  if (!write(std::filesystem::path(argv[1]) / "reply.js", reply)) {
    std::cerr << "cannot write the reply script to " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
