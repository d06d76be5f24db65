#include "skiff/core/file_drop.hpp"

#include "skiff/core/names.hpp"
#include "skiff/core/text_decoding.hpp"

namespace skiff {

void emit_file_drop(Runtime& runtime, const std::string& webview_label,
                    const std::vector<std::string>& paths, int x, int y) {
  if (paths.empty()) return;
  nlohmann::json texts = nlohmann::json::array();
  for (const std::string& path : paths) texts.push_back(utf8_lossy(path));
  runtime.emit_to(webview_label, std::string(names::kDragDropEvent),
                  {{"paths", texts}, {"position", {{"x", x}, {"y", y}}}});
}

}  // namespace skiff
