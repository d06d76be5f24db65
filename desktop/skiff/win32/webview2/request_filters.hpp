#pragma once
// Asks the web view for the requests the shell must answer itself. AddWebResourceRequestedFilter
// raises WebResourceRequested only for the top document and its frames of the same origin
// (deprecated for it, WebView2Announcements #102): a request from a frame of another origin or
// a worker would go to whatever listens on the loopback interface, with the invoke key in its
// headers. ICoreWebView2_22 (runtime 1.0.2365.46 and later) adds
// AddWebResourceRequestedFilterWithRequestSourceKinds, which covers every frame and worker.
#include <windows.h>

#include <cstddef>
#include <string>

#include "skiff/win32/webview2/interfaces.hpp"

namespace skiff::win32::webview2 {

// The id of ICoreWebView2_22, and the slot of its first method (the source-kinds filter's add,
// its remove next): after the 3 methods of IUnknown, the 58 of ICoreWebView2, the 58 that
// ICoreWebView2_2 to ICoreWebView2_18 add (see memory_target.hpp), the 2 of ICoreWebView2_19 (the
// memory usage target), get_FrameId of ICoreWebView2_20 and ExecuteScriptWithResult of
// ICoreWebView2_21. The shell calls nothing else of those interfaces, so it reaches the method by
// its slot.
inline constexpr GUID kRequestSourceKindsInterface = {
    0xdb75dfc7, 0xa857, 0x4632, {0xa3, 0x98, 0x69, 0x69, 0xdd, 0xe2, 0x6c, 0x0a}};
inline constexpr std::size_t kAddFilterWithSourceKindsSlot = 3 + 58 + 58 + 2 + 1 + 1;

// Asks for every request whose address `filter` matches: from every frame and worker where the
// runtime has ICoreWebView2_22; on an older runtime from the top document and its same-origin
// frames only, which the log says once per run. What the runtime answered.
HRESULT add_request_filter(ICoreWebView2& webview, const std::string& filter);

}  // namespace skiff::win32::webview2
