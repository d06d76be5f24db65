#include "settings.hpp"

#include "object.hpp"
#include "record.hpp"

namespace standin {

namespace {

// Getters answer the runtime's defaults; setters are recorded in order.
class Settings final : public Object<ICoreWebView2Settings9> {
 public:
  HRESULT STDMETHODCALLTYPE get_IsScriptEnabled(BOOL* value) override {
    *value = TRUE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_IsScriptEnabled(BOOL value) override {
    record({{"call", "put_IsScriptEnabled"}, {"value", bool(value)}});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_IsWebMessageEnabled(BOOL* value) override {
    *value = TRUE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_IsWebMessageEnabled(BOOL value) override {
    record({{"call", "put_IsWebMessageEnabled"}, {"value", bool(value)}});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_AreDefaultScriptDialogsEnabled(BOOL* value) override {
    *value = TRUE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_AreDefaultScriptDialogsEnabled(BOOL value) override {
    record({{"call", "put_AreDefaultScriptDialogsEnabled"}, {"value", bool(value)}});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_IsStatusBarEnabled(BOOL* value) override {
    *value = TRUE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL value) override {
    record({{"call", "put_IsStatusBarEnabled"}, {"value", bool(value)}});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_AreDevToolsEnabled(BOOL* value) override {
    *value = TRUE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL value) override {
    record({{"call", "put_AreDevToolsEnabled"}, {"value", bool(value)}});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_AreDefaultContextMenusEnabled(BOOL* value) override {
    *value = TRUE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_AreDefaultContextMenusEnabled(BOOL value) override {
    record({{"call", "put_AreDefaultContextMenusEnabled"}, {"value", bool(value)}});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_AreHostObjectsAllowed(BOOL* value) override {
    *value = TRUE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_AreHostObjectsAllowed(BOOL value) override {
    record({{"call", "put_AreHostObjectsAllowed"}, {"value", bool(value)}});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_IsZoomControlEnabled(BOOL* value) override {
    *value = TRUE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL value) override {
    record({{"call", "put_IsZoomControlEnabled"}, {"value", bool(value)}});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_IsBuiltInErrorPageEnabled(BOOL* value) override {
    *value = TRUE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_IsBuiltInErrorPageEnabled(BOOL value) override {
    record({{"call", "put_IsBuiltInErrorPageEnabled"}, {"value", bool(value)}});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_UserAgent(LPWSTR* value) override {
    *value = task_copy("Mozilla/5.0 (stand-in)");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_UserAgent(LPCWSTR value) override {
    record({{"call", "put_UserAgent"}, {"value", utf8(value)}});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_AreBrowserAcceleratorKeysEnabled(BOOL* value) override {
    *value = TRUE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_AreBrowserAcceleratorKeysEnabled(BOOL value) override {
    record({{"call", "put_AreBrowserAcceleratorKeysEnabled"}, {"value", bool(value)}});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_IsPasswordAutosaveEnabled(BOOL* value) override {
    *value = TRUE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_IsPasswordAutosaveEnabled(BOOL value) override {
    record({{"call", "put_IsPasswordAutosaveEnabled"}, {"value", bool(value)}});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_IsGeneralAutofillEnabled(BOOL* value) override {
    *value = TRUE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_IsGeneralAutofillEnabled(BOOL value) override {
    record({{"call", "put_IsGeneralAutofillEnabled"}, {"value", bool(value)}});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_IsPinchZoomEnabled(BOOL* value) override {
    *value = TRUE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_IsPinchZoomEnabled(BOOL value) override {
    record({{"call", "put_IsPinchZoomEnabled"}, {"value", bool(value)}});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_IsSwipeNavigationEnabled(BOOL* value) override {
    *value = TRUE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_IsSwipeNavigationEnabled(BOOL value) override {
    record({{"call", "put_IsSwipeNavigationEnabled"}, {"value", bool(value)}});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_HiddenPdfToolbarItems(int* value) override {
    *value = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_HiddenPdfToolbarItems(int value) override {
    record({{"call", "put_HiddenPdfToolbarItems"}, {"value", value}});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_IsReputationCheckingRequired(BOOL* value) override {
    *value = TRUE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_IsReputationCheckingRequired(BOOL value) override {
    record({{"call", "put_IsReputationCheckingRequired"}, {"value", bool(value)}});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_IsNonClientRegionSupportEnabled(BOOL* value) override {
    *value = TRUE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_IsNonClientRegionSupportEnabled(BOOL value) override {
    record({{"call", "put_IsNonClientRegionSupportEnabled"}, {"value", bool(value)}});
    return S_OK;
  }

 private:
  bool answers(REFIID id) const override {
    return is_one_of(
        id, {ICoreWebView2Settings::iid, ICoreWebView2Settings3::iid, ICoreWebView2Settings5::iid,
             ICoreWebView2Settings6::iid, ICoreWebView2Settings9::iid});
  }
};

}  // namespace

ICoreWebView2Settings9* make_settings() {
  return new Settings;
}

}  // namespace standin
