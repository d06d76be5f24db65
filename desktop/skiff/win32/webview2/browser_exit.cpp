#include "skiff/win32/webview2/browser_exit.hpp"

#include <utility>

#include "skiff/win32/webview2/com.hpp"

namespace skiff::win32::webview2 {

HRESULT listen_for_browser_exit(ICoreWebView2Environment& environment,
                                std::function<void()> exited) {
  ComPtr<IUnknown> extended;
  if (HRESULT result = environment.QueryInterface(kBrowserExitInterface,
                                                  reinterpret_cast<void**>(extended.put()));
      FAILED(result)) {
    return result;
  }
  using AddHandler = HRESULT(STDMETHODCALLTYPE*)(
      IUnknown*, ICoreWebView2BrowserProcessExitedEventHandler*, EventRegistrationToken*);
  auto* const* table = *reinterpret_cast<void* const* const*>(extended.get());
  auto add = reinterpret_cast<AddHandler>(table[kAddBrowserProcessExitedSlot]);
  auto handler = make_handler<ICoreWebView2BrowserProcessExitedEventHandler>(
      [exited = std::move(exited)](ICoreWebView2Environment*, IUnknown*) {
        exited();
        return S_OK;
      });
  EventRegistrationToken token{};
  return add(extended.get(), handler.get(), &token);
}

}  // namespace skiff::win32::webview2
