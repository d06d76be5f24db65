#pragma once
// The WebView2 interfaces of the page events the diagnostics log and the connection recovery
// listen to, declared from the runtime's public reference like interfaces.hpp:
// NavigationCompleted, ProcessFailed and the arguments of ContentLoading.
// (interfaces.hpp keeps its id macro to itself: the ids are written out here.)
#include "skiff/win32/webview2/interfaces.hpp"

namespace skiff::win32::webview2 {

struct ICoreWebView2NavigationCompletedEventArgs : IUnknown {
  static constexpr GUID iid = {
      0x30d68b7d, 0x20d9, 0x4752, {0xa9, 0xca, 0xec, 0x84, 0x48, 0xfb, 0xb5, 0xc1}};
  virtual HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* success) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_WebErrorStatus(int* status) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) = 0;
};

struct ICoreWebView2NavigationCompletedEventHandler : IUnknown {
  static constexpr GUID iid = {
      0xd33a35bf, 0x1c49, 0x4f98, {0x93, 0xab, 0x00, 0x6e, 0x05, 0x33, 0xfe, 0x1c}};
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                           ICoreWebView2NavigationCompletedEventArgs* args) = 0;
};

struct ICoreWebView2ProcessFailedEventArgs : IUnknown {
  static constexpr GUID iid = {
      0x8155a9a4, 0x1474, 0x4a86, {0x8c, 0xae, 0x15, 0x1b, 0x0f, 0xa6, 0xb8, 0xca}};
  virtual HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(int* kind) = 0;
};

struct ICoreWebView2ProcessFailedEventHandler : IUnknown {
  static constexpr GUID iid = {
      0x79e0aea4, 0x990b, 0x42d9, {0xaa, 0x1d, 0x0f, 0xcc, 0x2e, 0x5b, 0xc7, 0xf1}};
  virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                           ICoreWebView2ProcessFailedEventArgs* args) = 0;
};

// The arguments ContentLoading carries (its handler declares them as IUnknown).
struct ICoreWebView2ContentLoadingEventArgs : IUnknown {
  static constexpr GUID iid = {
      0x0c8a1275, 0x9b6b, 0x4901, {0x87, 0xad, 0x70, 0xdf, 0x25, 0xba, 0xfa, 0x6e}};
  virtual HRESULT STDMETHODCALLTYPE get_IsErrorPage(BOOL* error_page) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) = 0;
};

// Values of the web error status (COREWEBVIEW2_WEB_ERROR_STATUS) and of the process failure kind.
inline constexpr int kWebErrorOperationCanceled = 14;
inline constexpr int kBrowserProcessExited = 0;
inline constexpr int kRenderProcessExited = 1;
inline constexpr int kRenderProcessUnresponsive = 2;

}  // namespace skiff::win32::webview2
