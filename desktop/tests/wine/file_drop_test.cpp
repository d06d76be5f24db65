// Files dropped onto a window: a real OLE drag (DoDragDrop with the pointer over the window's
// client area) carrying a file list, and what the window's page receives through its drag-drop
// listener. The page is a recorder of the scripts the shell runs in it.
#include <windows.h>

#include <ole2.h>
#include <shlobj.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "../support/runtime_fakes.hpp"
#include "skiff/core/names.hpp"
#include "skiff/core/platform/windows/com_apartment.hpp"
#include "skiff/core/runtime.hpp"
#include "skiff/win32/file_drop.hpp"
#include "skiff/win32/window.hpp"

namespace skiff::win32 {
namespace {

using nlohmann::json;

// The page in the window: what the shell runs in it.
class RecordingPage final : public webview2::WebviewHost {
 public:
  explicit RecordingPage(std::vector<std::string>& scripts) : scripts_(scripts) {}
  void fit_to_parent() override {}
  void set_minimised(bool) override {}
  void evaluate_script(const std::string& script) override { scripts_.push_back(script); }
  std::string page_address() const override { return {}; }
  RECT area() const override { return RECT{0, 0, 1440, 900}; }
  bool ask_page_to_close() override { return true; }

 private:
  std::vector<std::string>& scripts_;
};

// The window reports its end to the runtime, as the backend has it do.
class ShellEvents final : public WindowEvents {
 public:
  explicit ShellEvents(Runtime& runtime) : runtime_(runtime) {}
  bool close_requested(NativeWindow&) override { return true; }
  void destroyed(NativeWindow& window) override { runtime_.window_destroyed(window.label()); }

 private:
  Runtime& runtime_;
};

template <class Interface>
class ComObject : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, __uuidof(Interface))) {
      *object = static_cast<Interface*>(this);
      this->AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override { return --references_; }  // owned by the test

 private:
  ULONG references_ = 1;
};

// What a file manager's drag carries: the file list (DROPFILES with wide names), or only text.
class DraggedData final : public ComObject<IDataObject> {
 public:
  explicit DraggedData(std::vector<std::wstring> files, bool as_text = false)
      : files_(std::move(files)), as_text_(as_text) {}

  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
    if (QueryGetData(format) != S_OK) return DV_E_FORMATETC;
    std::wstring list;
    for (const std::wstring& file : files_) list += file + L'\0';
    list += L'\0';
    SIZE_T bytes = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
    header->pFiles = sizeof(DROPFILES);
    header->fWide = TRUE;
    memcpy(reinterpret_cast<char*>(header) + sizeof(DROPFILES), list.data(),
           list.size() * sizeof(wchar_t));
    GlobalUnlock(memory);
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = memory;
    medium->pUnkForRelease = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
    bool files = !as_text_ && format->cfFormat == CF_HDROP;
    return files && (format->tymed & TYMED_HGLOBAL) ? S_OK : DV_E_FORMATETC;
  }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
    out->ptd = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }

 private:
  std::vector<std::wstring> files_;
  bool as_text_;
};

// The user releases the button as soon as the drag has started over the window.
class ReleasingSource final : public ComObject<IDropSource> {
 public:
  HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL, DWORD) override { return DRAGDROP_S_DROP; }
  HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

struct DropCase {
  const char* name;
  bool drag_drop_enabled;
  std::vector<std::wstring> files;
  bool as_text;
  POINT at;  // in the client area
  DWORD expected_effect;
  json expected_payload;  // null: the page receives nothing
};

const DropCase kDropCases[] = {
    {"two files, one of them with an unpaired surrogate in its name",
     true,
     {L"C:\\Users\\u\\Documents\\Rechnung \u00fc\u20ac.pdf", L"Z:\\tmp\\half \xd83d pair.txt"},
     false,
     {120, 80},
     DROPEFFECT_COPY,
     {{"paths",
       {"C:\\Users\\u\\Documents\\Rechnung \xc3\xbc\xe2\x82\xac.pdf",
        "Z:\\tmp\\half \xef\xbf\xbd pair.txt"}},
      {"position", {{"x", 120}, {"y", 80}}}}},
    {"one file at the far corner",
     true,
     {L"D:\\a.txt"},
     false,
     {1439, 899},
     DROPEFFECT_COPY,
     {{"paths", {"D:\\a.txt"}}, {"position", {{"x", 1439}, {"y", 899}}}}},
    {"text without files is refused",
     true,
     {L"D:\\a.txt"},
     true,
     {50, 50},
     DROPEFFECT_NONE,
     nullptr},
    {"the shell's drop handling turned off",
     false,
     {L"D:\\a.txt"},
     false,
     {50, 50},
     DROPEFFECT_NONE,
     nullptr},
};

WindowSpec window_spec(bool drag_drop_enabled) {
  WindowSpec window;
  window.label = "main";
  window.title = "Drop target";
  window.width = 1440;
  window.height = 900;
  window.drag_drop_enabled = drag_drop_enabled;
  return window;
}

TEST(FileDrops, ReachThePagesDragDropListenerWithThePathsAndThePosition) {
  auto apartment = ComApartment::enter_with_ole();
  ASSERT_TRUE(apartment);
  PluginRegistry plugins;
  skiff::testing::StaticApplication application;
  Runtime runtime("key", plugins, application);
  skiff::testing::QueuedLoop loop;
  runtime.set_loop(&loop);
  ShellEvents events(runtime);
  const std::uint32_t handler = 4242;

  for (const DropCase& c : kDropCases) {
    SCOPED_TRACE(c.name);
    // A removed window ends its document, and with it the listener: each case registers anew.
    runtime.listeners().add(std::string(names::kDragDropEvent), "main", "d1", handler);
    std::vector<std::string> scripts;
    auto created = NativeWindow::create(window_spec(c.drag_drop_enabled), Icon{}, events);
    ASSERT_TRUE(created) << created.error();
    NativeWindow& window = **created;
    window.attach_webview(std::make_unique<RecordingPage>(scripts));
    runtime.add_window(*std::move(created));
    auto drops = FileDrops::register_on(window, runtime);
    ASSERT_TRUE(drops) << drops.error();
    window.keep_file_drops(std::move(*drops));

    POINT cursor = c.at;
    ClientToScreen(window.hwnd(), &cursor);
    ASSERT_TRUE(SetCursorPos(cursor.x, cursor.y));
    DraggedData data(c.files, c.as_text);
    ReleasingSource source;
    DWORD effect = DROPEFFECT_NONE;
    HRESULT result = DoDragDrop(&data, &source, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect);

    EXPECT_EQ(result, DRAGDROP_S_DROP);
    EXPECT_EQ(effect, c.expected_effect);
    if (c.expected_payload.is_null()) {
      EXPECT_TRUE(scripts.empty()) << scripts.front();
    } else {
      ASSERT_EQ(scripts.size(), 1u);
      // The listener's document runs it, and no other.
      const std::string internals = "window." + std::string(names::kInternalsGlobal);
      std::string call = internals + ".documentId === \"d1\" && " + internals + ".runCallback(" +
                         std::to_string(handler) + ", ";
      ASSERT_TRUE(scripts[0].starts_with(call) && scripts[0].ends_with(")")) << scripts[0];
      json message =
          json::parse(scripts[0].substr(call.size(), scripts[0].size() - call.size() - 1));
      EXPECT_EQ(message["event"], names::kDragDropEvent);
      EXPECT_EQ(message["payload"], c.expected_payload);
    }
    DestroyWindow(window.hwnd());
    loop.run_all();
  }
}

}  // namespace
}  // namespace skiff::win32
