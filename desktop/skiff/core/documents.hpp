#pragma once
// Which document each web view shows. A backend reports the end of a web view's document (a new
// document committed, or the web view is gone); every call remembers the document it came from,
// and its reply reaches the page only while that document is still the web view's.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace skiff {

struct DocumentRef {
  std::string webview_label;
  std::uint64_t serial = 0;
};

class Documents {
 public:
  DocumentRef current(const std::string& webview_label) const;
  bool is_current(const DocumentRef& document) const;
  void end(const std::string& webview_label);

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::uint64_t> serials_;
};

}  // namespace skiff
