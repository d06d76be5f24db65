#pragma once
// Files dragged onto a web view from outside, as every backend reports them to the pages: the
// drag-drop event with the files' paths and where they were dropped.
#include <string>
#include <vector>

#include "skiff/core/runtime.hpp"

namespace skiff {

// Emits the drag-drop event to the pages of the web view (window thread), with the payload
// {"paths": [...], "position": {"x": x, "y": y}}: the paths as UTF-8 (a byte sequence that is not
// UTF-8 is repaired with U+FFFD) and the position in physical pixels from the web view's top-left
// corner. A drop that carries no file is not reported.
void emit_file_drop(Runtime& runtime, const std::string& webview_label,
                    const std::vector<std::string>& paths, int x, int y);

}  // namespace skiff
