#include "skiff/core/documents.hpp"

namespace skiff {

DocumentRef Documents::current(const std::string& webview_label) const {
  std::lock_guard lock(mutex_);
  auto it = serials_.find(webview_label);
  return {webview_label, it == serials_.end() ? 0 : it->second};
}

bool Documents::is_current(const DocumentRef& document) const {
  return current(document.webview_label).serial == document.serial;
}

void Documents::end(const std::string& webview_label) {
  std::lock_guard lock(mutex_);
  ++serials_[webview_label];
}

}  // namespace skiff
