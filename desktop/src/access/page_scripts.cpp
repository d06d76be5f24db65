#include "access/page_scripts.hpp"

#include <nlohmann/json.hpp>

#include "skiff/core/scripts/scripts.hpp"

namespace corvanta::access {

namespace {

void replace_all(std::string& text, std::string_view placeholder, std::string_view value) {
  for (std::size_t at = text.find(placeholder); at != std::string::npos;
       at = text.find(placeholder, at + value.size())) {
    text.replace(at, placeholder.size(), value);
  }
}

std::string literal(std::string_view text) {
  return nlohmann::json(std::string(text))
      .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::vector<std::string> shell_scripts(const skiff::WebviewLabel& webview,
                                       const ShellScriptSettings& settings) {
  const bool windows = settings.os_name == "windows";
  std::string internals(skiff::scripts::kShellInternals);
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

std::vector<std::string> document_start_scripts(
    std::string_view bridge_script, std::vector<std::string> shell,
    const std::vector<std::shared_ptr<skiff::Plugin>>& plugins, std::string_view channel_script) {
  std::vector<std::string> scripts;
  scripts.emplace_back(bridge_script);
  for (auto& script : shell) scripts.push_back(std::move(script));
  for (const auto& plugin : plugins) {
    if (!plugin->page_script().empty())
      scripts.push_back(wrap_plugin_script(plugin->page_script()));
  }
  scripts.emplace_back(channel_script);
  return scripts;
}

}  // namespace corvanta::access
