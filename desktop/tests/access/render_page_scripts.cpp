// Writes the page scripts as the shell renders them, for both platforms, so that the Node
// test can run the very text that pages receive: <dir>/<platform>/bridge.js, internals.js, and
// <dir>/reply.js, the reply script to a message-channel call of the document "__DOCUMENT__".
#include <filesystem>
#include <fstream>
#include <iostream>

#include "access/channel_message.hpp"
#include "access/page_scripts.hpp"
#include "skiff/core/bridge_script.hpp"
#include "skiff/core/names.hpp"
#include "skiff/core/scripts/scripts.hpp"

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
  for (std::string_view os : {"windows", "linux"}) {
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / os;
    std::filesystem::create_directories(folder);
    const std::string bridge = skiff::render_bridge_script(
        skiff::scripts::kPayloadEncoder, os, skiff::names::kChannelFetchCommand, kTestKey);
    const auto shell = corvanta::access::shell_scripts({"main", "main"}, {os, false, false});
    if (!write(folder / "bridge.js", bridge) || !write(folder / "internals.js", shell.back())) {
      std::cerr << "cannot write the scripts to " << folder << "\n";
      return 1;
    }
  }
  const std::string reply = corvanta::access::channel_reply_script(
      skiff::Reply::success("delivered"), "__DOCUMENT__", 4242, 4343);
  if (!write(std::filesystem::path(argv[1]) / "reply.js", reply)) {
    std::cerr << "cannot write the reply script to " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
