#include "skiff/core/bridge/page_scripts.hpp"

#include <utility>

#include "skiff/core/bridge/scripts/scripts.hpp"
#include "skiff/core/names.hpp"
#include "skiff/core/page_script.hpp"

namespace skiff::bridge {

namespace {

// Each placeholder of the page scripts and the name it stands for.
constexpr std::pair<std::string_view, std::string_view> kSharedNames[] = {
    {"__SHELL_FLAG_GLOBAL__", names::kShellFlagGlobal},
    {"__INTERNALS_GLOBAL__", names::kInternalsGlobal},
    {"__EVENT_HELPER_GLOBAL__", names::kEventHelperGlobal},
    {"__INVOKE_KEY_HEADER__", names::kInvokeKeyHeader},
    {"__CALLBACK_HEADER__", names::kCallbackHeader},
    {"__ERROR_HEADER__", names::kErrorHeader},
    {"__REPLY_STATUS_HEADER__", names::kReplyStatusHeader},
    {"__DOCUMENT_HEADER__", names::kDocumentHeader},
    {"__DOCUMENT_LEAVING_HEADER__", names::kDocumentLeavingHeader},
    {"__CHANNEL_INVOKE_KEY__", names::kChannelInvokeKey},
    {"__CHANNEL_COMMAND__", names::kChannelFetchCommand},
    {"__MESSAGE_HANDLER__", names::kScriptMessageHandler},
    {"__CHANNEL_EVENT__", names::kChannelEvent},
};

void replace_all(std::string& text, std::string_view placeholder, std::string_view value) {
  for (std::size_t at = text.find(placeholder); at != std::string::npos;
       at = text.find(placeholder, at + value.size())) {
    text.replace(at, placeholder.size(), value);
  }
}

std::string literal(std::string_view text) {
  return write_page_json(nlohmann::json(std::string(text)));
}

}  // namespace

std::string with_shared_names(std::string_view script) {
  std::string text(script);
  for (const auto& [placeholder, name] : kSharedNames)
    replace_all(text, placeholder, literal(name));
  return text;
}

std::string endpoint_address(SchemeConvention convention, bool use_https_scheme) {
  return custom_scheme_origin(names::kIpcScheme, use_https_scheme, convention) + "/";
}

std::string render_bridge_script(std::string_view invoke_key, std::string_view endpoint) {
  std::string script = with_shared_names(scripts::kBridgeTemplate);
  replace_all(script, "__ENDPOINT__", literal(endpoint));
  replace_all(script, "__INVOKE_KEY__", literal(invoke_key));
  // The encoder goes in last so that its own text is never searched for placeholders.
  replace_all(script, "__PAYLOAD_ENCODER__", scripts::kPayloadEncoder);
  return script;
}

std::vector<std::string> shell_scripts(const WebviewLabel& webview,
                                       const ShellScriptSettings& settings) {
  const bool windows = settings.os_name == "windows";
  std::string internals = with_shared_names(scripts::kShellInternals);
  replace_all(internals, "__OS_NAME__", literal(settings.os_name));
  replace_all(internals, "__LOCAL_SCHEME__", literal(settings.use_https_scheme ? "https" : "http"));
  replace_all(internals, "__WINDOW_LABEL__", literal(webview.window));
  replace_all(internals, "__WEBVIEW_LABEL__", literal(webview.webview));
  replace_all(internals, "__PATH_SEP__", literal(windows ? "\\" : "/"));
  replace_all(internals, "__PATH_DELIMITER__", literal(windows ? ";" : ":"));

  std::vector<std::string> scripts;
  if (settings.freeze_prototype) scripts.emplace_back("Object.freeze(Object.prototype)");
  scripts.push_back(std::move(internals));
  return scripts;
}

std::string wrap_plugin_script(std::string_view script) {
  return "(function () { " + std::string(script) + " })();";
}

std::vector<std::string> document_start_scripts(std::string_view bridge_script,
                                                std::vector<std::string> shell,
                                                const std::vector<std::shared_ptr<Plugin>>& plugins,
                                                std::string_view channel_script) {
  std::vector<std::string> scripts;
  scripts.emplace_back(bridge_script);
  for (auto& script : shell) scripts.push_back(std::move(script));
  for (const auto& plugin : plugins) {
    if (!plugin->page_script().empty())
      scripts.push_back(wrap_plugin_script(plugin->page_script()));
  }
  scripts.push_back(with_shared_names(channel_script));
  return scripts;
}

}  // namespace skiff::bridge
