#include "skiff/win32/webview2/request_filters.hpp"

#include <mutex>

#include "skiff/core/log/log.hpp"
#include "skiff/core/platform/windows/text.hpp"
#include "skiff/win32/webview2/com.hpp"

namespace skiff::win32::webview2 {

namespace {

void say_frames_of_other_origins_are_not_covered() {
  static std::once_flag said;
  std::call_once(said, [] {
    log::warn("webview",
              "this runtime has no request source kinds (ICoreWebView2_22, runtime 1.0.2365.46 "
              "and later): requests of frames of other origins and of workers are not handed "
              "to the shell");
  });
}

}  // namespace

HRESULT add_request_filter(ICoreWebView2& webview, const std::string& filter) {
  const std::wstring uri = to_wide(filter);
  ComPtr<IUnknown> extended;
  if (FAILED(webview.QueryInterface(kRequestSourceKindsInterface,
                                    reinterpret_cast<void**>(extended.put())))) {
    say_frames_of_other_origins_are_not_covered();
    return webview.AddWebResourceRequestedFilter(uri.c_str(), kWebResourceContextAll);
  }
  using AddFilter = HRESULT(STDMETHODCALLTYPE*)(IUnknown*, LPCWSTR, int, UINT32);
  auto* const* table = *reinterpret_cast<void* const* const*>(extended.get());
  auto add_filter = reinterpret_cast<AddFilter>(table[kAddFilterWithSourceKindsSlot]);
  return add_filter(extended.get(), uri.c_str(), kWebResourceContextAll, kRequestSourceAll);
}

}  // namespace skiff::win32::webview2
