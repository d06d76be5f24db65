#include "skiff/core/bridge_script.hpp"

#include <nlohmann/json.hpp>

#include "skiff/core/custom_scheme.hpp"
#include "skiff/core/names.hpp"
#include "skiff/core/scripts/scripts.hpp"

namespace skiff {

namespace {
void replace_all(std::string& text, std::string_view placeholder, std::string_view value) {
  for (std::size_t at = text.find(placeholder); at != std::string::npos;
       at = text.find(placeholder, at + value.size())) {
    text.replace(at, placeholder.size(), value);
  }
}
}  // namespace

std::string render_bridge_script(std::string_view payload_encoder, std::string_view os_name,
                                 std::string_view channel_command, std::string_view invoke_key) {
  std::string script(scripts::kBridgeTemplate);
  // The encoder goes in last so that its own text is never searched for placeholders.
  replace_all(script, "__OS_NAME__", nlohmann::json(os_name).dump());
  replace_all(script, "__CHANNEL_COMMAND__", nlohmann::json(channel_command).dump());
  replace_all(script, "__INVOKE_KEY__", nlohmann::json(invoke_key).dump());
  replace_all(script, "__PAYLOAD_ENCODER__", payload_encoder);
  return script;
}

std::string render_bridge_script(std::string_view invoke_key, const PagePlatform& pages) {
  return render_bridge_script(scripts::kPayloadEncoder, pages.os_name, names::kChannelFetchCommand,
                              invoke_key);
}

}  // namespace skiff
