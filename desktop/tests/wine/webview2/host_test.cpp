// The web view host against the stand-in runtime: what it hands the runtime, the settings and
// scripts before the one navigation, and how it answers the page's requests, messages, new-window
// and close requests. The application behind the host is a small one of this test that echoes
// what reaches it, so the host's translation shows in every answer.
#include "skiff/win32/webview2/host.hpp"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "skiff/core/runtime.hpp"
#include "skiff/win32/webview2/text.hpp"

namespace skiff::win32::webview2 {
namespace {

using nlohmann::json;

constexpr char kInvokeKey[] = "K3y-0f-th1s-t3st-run";
constexpr char kIdentifier[] = "com.corvanta.erp";

class EchoApplication final : public Application {
 public:
  const std::vector<WindowSpec>& windows() const override { return windows_; }
  const Icon& default_icon() const override { return icon_; }
  AppInfo app_info() const override { return {"Corvanta ERP", "1.0.0", kIdentifier, {}}; }
  void attach(Runtime&) override {}

  std::vector<std::string> document_start_scripts(const WebviewLabel&) const override {
    return {std::string("const invokeKey = \"") + kInvokeKey + "\";", "/* shell */",
            "/* opener click */", "/* window.ipc */"};
  }

  HttpResponse serve_local_origin(const HttpRequest& request,
                                  const WebviewLabel& webview) const override {
    std::string body = request.method + " " + request.url + " for " + webview.window;
    return {200,
            {{"Content-Type", "text/html"},
             {"Access-Control-Allow-Origin", "https://erp.corvanta.com"}},
            {body.begin(), body.end()}};
  }

  void handle_endpoint_request(HttpRequest request, const WebviewLabel&,
                               std::function<void(HttpResponse)> respond) override {
    auto key = find_header(request.headers, "Skiff-Invoke-Key");
    if (!key || *key != kInvokeKey) return;  // a wrong key gets no answer
    json headers = json::array();
    for (const Header& header : request.headers) headers.push_back({header.name, header.value});
    std::string echo = json{{"method", request.method},
                            {"url", request.url},
                            {"headers", headers},
                            {"body", std::string(request.body.begin(), request.body.end())}}
                           .dump();
    HttpResponse response{200,
                          {{"Content-Type", "application/json"},
                           {"Skiff-Reply-Status", "ok"},
                           {"Access-Control-Allow-Origin", "*"}},
                          {echo.begin(), echo.end()}};
    if (request.url.find("later") != std::string::npos) {
      later_.push_back([respond, response] { respond(response); });
    } else {
      respond(response);
    }
  }

  // "listen" registers a close-requested listener as the event plug-in would; "may close?"
  // asks the runtime whether the window may close now. Other messages are echoed.
  void handle_channel_message(std::string_view message, const Url& document_url,
                              const WebviewLabel&,
                              std::function<void(std::string)> evaluate) override {
    if (message == "listen") {
      runtime->listeners().add("skiff://close-requested", "main", "d1", 1);
      return;
    }
    if (message == "may close?") {
      may_close = runtime->close_requested("main");
      return;
    }
    evaluate("reply(" + json(std::string(message)).dump() + ", " +
             json(document_url.serialize()).dump() + ")");
  }

  Runtime* runtime = nullptr;
  std::optional<bool> may_close;

  // Answers held back by the endpoint, given now.
  void answer_later_requests() {
    for (auto& answer : later_) answer();
    later_.clear();
  }

 private:
  std::vector<WindowSpec> windows_;
  Icon icon_;
  std::vector<std::function<void()>> later_;
};

const json kPageEvents = json::parse(R"([
  {"name": "root", "kind": "resource", "method": "GET", "uri": "http://skiff.localhost/"},
  {"name": "script", "kind": "resource", "method": "GET", "uri": "http://skiff.localhost/main.js"},
  {"name": "call", "kind": "resource", "method": "POST",
   "uri": "http://ipc.localhost/plugin%3Aapp%7Cversion",
   "headers": [["Content-Type", "application/json"], ["Origin", "http://skiff.localhost"],
               ["Skiff-Invoke-Key", "{invoke_key}"], ["Skiff-Callback", "7"], ["Skiff-Error", "8"]],
   "body": "{\"a\":\"\u00e9\"}"},
  {"name": "call answered later", "kind": "resource", "method": "POST",
   "uri": "http://ipc.localhost/later",
   "headers": [["Origin", "https://erp.corvanta.com"], ["Skiff-Invoke-Key", "{invoke_key}"]]},
  {"name": "wrong key", "kind": "resource", "method": "POST", "uri": "http://ipc.localhost/x",
   "headers": [["Skiff-Invoke-Key", "not-the-key"]], "body": "{}"},
  {"name": "elsewhere", "kind": "resource", "method": "GET", "uri": "https://erp.corvanta.com/"},
  {"name": "message", "kind": "message", "source": "https://erp.corvanta.com/page?q=1",
   "message": "{\"cmd\":\"x\"}"},
  {"name": "object message", "kind": "message", "source": "https://erp.corvanta.com/",
   "message": {"not": "a string"}},
  {"name": "listen", "kind": "message", "source": "http://skiff.localhost/", "message": "listen"},
  {"name": "next document", "kind": "content_loading"},
  {"name": "may close", "kind": "message", "source": "https://erp.corvanta.com/",
   "message": "may close?"},
  {"name": "popup", "kind": "new_window", "uri": "https://example.com/"},
  {"name": "close", "kind": "close"}
])");

std::wstring local_app_data() {
  PWSTR path = nullptr;
  SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &path);
  std::wstring result(path);
  CoTaskMemFree(path);
  return result;
}

std::wstring executable_folder() {
  wchar_t path[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring text(path, length);
  return text.substr(0, text.find_last_of(L'\\'));
}

LRESULT CALLBACK parent_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  return DefWindowProcW(window, message, w, l);
}

HWND make_parent(int width, int height) {
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = parent_procedure;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = L"HostTestParent";
  RegisterClassW(&window_class);
  RECT frame{0, 0, width, height};
  AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
  return CreateWindowExW(0, L"HostTestParent", L"host test", WS_OVERLAPPEDWINDOW, 0, 0,
                         frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                         window_class.hInstance, nullptr);
}

void dispatch_until(const std::function<bool()>& done) {
  MSG message;
  while (!done() && GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// Index of the first entry matching `predicate`, or the record's size.
std::size_t find(const json& record, const std::function<bool(const json&)>& predicate,
                 std::size_t from = 0) {
  for (std::size_t i = from; i < record.size(); ++i) {
    if (predicate(record[i])) return i;
  }
  return record.size();
}

std::function<bool(const json&)> call(const std::string& name) {
  return [name](const json& entry) { return entry.value("call", "") == name; };
}

std::function<bool(const json&)> event(const std::string& kind, const std::string& name) {
  return [kind, name](const json& entry) {
    return entry.value("event", "") == kind && entry.value("name", "") == name;
  };
}

class WebviewHostTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A relative browser folder is relative to the program's folder: the stand-in lies beside
    // this test.
    SetEnvironmentVariableW(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", L"standin_runtime");
    HMODULE standin = LoadLibraryW(
        (executable_folder() + L"\\standin_runtime\\EBWebView\\x64\\EmbeddedBrowserWebView.dll")
            .c_str());
    ASSERT_NE(standin, nullptr);
    read_record_ = reinterpret_cast<const char* (*)()>(
        reinterpret_cast<void*>(GetProcAddress(standin, "standin_record")));
    script_played_ = reinterpret_cast<int (*)()>(
        reinterpret_cast<void*>(GetProcAddress(standin, "standin_script_played")));
    auto set_script = reinterpret_cast<void (*)(const char*)>(
        reinterpret_cast<void*>(GetProcAddress(standin, "standin_set_script")));
    set_script(kPageEvents.dump().c_str());

    application_ = new EchoApplication;
    runtime_ = new Runtime(kInvokeKey, "", plugins_, *application_);
    application_->runtime = runtime_;
    parent_ = make_parent(800, 600);
    spec_.label = "main";
    spec_.url = *Url::parse("https://erp.corvanta.com/");
    spec_.zoom_hotkeys_enabled = false;
    spec_.drag_drop_enabled = true;
    auto created = create_webview_host(parent_, spec_, *runtime_);
    if (auto* error = std::get_if<HostError>(&created)) FAIL() << error->text;
    host_ = std::get<std::unique_ptr<WebviewHost>>(std::move(created)).release();

    // The window grows: the host area follows.
    SetWindowPos(parent_, nullptr, 0, 0, 1000, 700, SWP_NOMOVE | SWP_NOZORDER);
    host_->fit_to_parent();
    dispatch_until([] { return script_played_() != 0 && host_->area().right == 0; });
    application_->answer_later_requests();
    record_ = json::parse(read_record_());
  }

  static inline PluginRegistry plugins_;
  static inline EchoApplication* application_ = nullptr;
  static inline Runtime* runtime_ = nullptr;
  static inline HWND parent_ = nullptr;
  static inline WindowSpec spec_;
  static inline WebviewHost* host_ = nullptr;
  static inline const char* (*read_record_)() = nullptr;
  static inline int (*script_played_)() = nullptr;
  static inline json record_;
};

TEST_F(WebviewHostTest, HandsTheRuntimeOurProfileArgumentsLanguageAndSchemes) {
  std::size_t at = find(record_, call("CreateWebViewEnvironmentWithOptionsInternal"));
  ASSERT_LT(at, record_.size());
  const json& created = record_[at];
  EXPECT_EQ(created["check_running_instance"], true);
  EXPECT_EQ(created["runtime_type"], 1) << "a browser folder of its own";
  EXPECT_EQ(created["single_threaded_apartment"], true);
  std::wstring folder = local_app_data() + L"\\com.corvanta.erp";
  EXPECT_EQ(created["user_data_folder"], to_utf8(folder));
  DWORD attributes = GetFileAttributesW(folder.c_str());
  EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY));

  const json& options = created["options"];
  EXPECT_EQ(options["additional_browser_arguments"],
            "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection "
            "--autoplay-policy=no-user-gesture-required");
  EXPECT_EQ(options["language"], "en-US");
  EXPECT_EQ(options["single_sign_on"], false);
  json allowed = {"http://skiff.localhost", "https://erp.corvanta.com"};
  EXPECT_EQ(options["custom_schemes"], json::array({{{"name", "skiff"},
                                                     {"treat_as_secure", true},
                                                     {"has_authority_component", true},
                                                     {"allowed_origins", allowed}},
                                                    {{"name", "ipc"},
                                                     {"treat_as_secure", true},
                                                     {"has_authority_component", true},
                                                     {"allowed_origins", allowed}}}));
}

TEST_F(WebviewHostTest, HostsTheControllerInAChildWindowThatFillsAndFollowsTheClientArea) {
  const json& created = record_[find(record_, call("CreateCoreWebView2Controller"))];
  EXPECT_EQ(created["class"], "SkiffWebviewHost");
  EXPECT_EQ(created["child"], true);
  EXPECT_EQ(created["width"], 800);
  EXPECT_EQ(created["height"], 600);
  json sizes = json::array();
  for (const json& entry : record_) {
    if (entry.value("call", "") == "put_Bounds") {
      sizes.push_back({entry["left"], entry["top"], entry["right"], entry["bottom"]});
    }
  }
  ASSERT_FALSE(sizes.empty());
  EXPECT_EQ(sizes.front(), json({0, 0, 800, 600}));
  RECT client{};
  GetClientRect(parent_, &client);
  EXPECT_EQ(sizes.back(), json({0, 0, client.right, client.bottom}));
}

TEST_F(WebviewHostTest, AppliesEverySettingBeforeTheOneNavigation) {
  std::size_t navigate = find(record_, call("Navigate"));
  ASSERT_LT(navigate, record_.size());
  EXPECT_EQ(record_[navigate]["uri"], "https://erp.corvanta.com/");
  EXPECT_EQ(find(record_, call("Navigate"), navigate + 1), record_.size()) << "one navigation";

  struct Expected {
    const char* setting;
    bool value;
  };
  const Expected settings[] = {
      {"put_IsStatusBarEnabled", false},       {"put_AreDefaultContextMenusEnabled", true},
      {"put_AreDevToolsEnabled", false},       {"put_IsScriptEnabled", true},
      {"put_IsZoomControlEnabled", false},     {"put_IsPinchZoomEnabled", false},
      {"put_IsSwipeNavigationEnabled", false}, {"put_IsNonClientRegionSupportEnabled", true},
      {"put_AllowExternalDrop", false},
  };
  for (const Expected& expected : settings) {
    std::size_t at = find(record_, call(expected.setting));
    ASSERT_LT(at, navigate) << expected.setting;
    EXPECT_EQ(record_[at]["value"], expected.value) << expected.setting;
  }
  // Browser accelerator keys stay at the runtime's default; no user agent is forced.
  EXPECT_EQ(find(record_, call("put_AreBrowserAcceleratorKeysEnabled")), record_.size());
  EXPECT_EQ(find(record_, call("put_UserAgent")), record_.size());
}

TEST_F(WebviewHostTest, SubscribesAndFiltersBeforeTheNavigation) {
  std::size_t navigate = find(record_, call("Navigate"));
  for (const char* subscription :
       {"add_NewWindowRequested", "add_WindowCloseRequested", "add_NavigationStarting",
        "add_ContentLoading", "add_WebMessageReceived", "add_WebResourceRequested"}) {
    EXPECT_LT(find(record_, call(subscription)), navigate) << subscription;
  }
  json filters = json::array();
  for (const json& entry : record_) {
    if (entry.value("call", "") != "AddWebResourceRequestedFilter") continue;
    filters.push_back({entry["uri"], entry["context"]});
  }
  EXPECT_EQ(filters, json::array({json::array({"http://skiff.localhost/*", 0}),
                                  json::array({"http://ipc.localhost/*", 0})}));
  EXPECT_LT(find(record_, call("AddWebResourceRequestedFilter")), navigate);
}

TEST_F(WebviewHostTest, RegistersTheScriptsInOrderEachAwaitedBeforeTheNavigation) {
  std::vector<std::string> scripts;
  std::size_t at = 0;
  for (;;) {
    at = find(record_, call("AddScriptToExecuteOnDocumentCreated"), at);
    if (at == record_.size()) break;
    scripts.push_back(record_[at]["script"]);
    std::size_t added = find(
        record_, [](const json& e) { return e.value("event", "") == "script_added"; }, at);
    std::size_t next = find(record_, call("AddScriptToExecuteOnDocumentCreated"), at + 1);
    EXPECT_LT(added, next) << "script " << scripts.size() << " was awaited";
    at = added;
  }
  EXPECT_EQ(scripts, application_->document_start_scripts({"main", "main"}));
  std::size_t last_added = 0;
  for (std::size_t i = 0; i < record_.size(); ++i) {
    if (record_[i].value("event", "") == "script_added") last_added = i;
  }
  EXPECT_LT(last_added, find(record_, call("Navigate")));
}

TEST_F(WebviewHostTest, AnswersTheLocalOriginFromTheApplication) {
  const json& root = record_[find(record_, event("response", "root"))];
  EXPECT_EQ(root["status"], 200);
  EXPECT_EQ(root["reason"], "OK");
  EXPECT_EQ(root["headers"],
            "Content-Type: text/html\r\nAccess-Control-Allow-Origin: https://erp.corvanta.com");
  EXPECT_EQ(root["body"], "GET http://skiff.localhost/ for main");
  const json& script = record_[find(record_, event("response", "script"))];
  EXPECT_EQ(script["body"], "GET http://skiff.localhost/main.js for main");
  // Requests outside our two origins never reach the host.
  EXPECT_LT(find(record_, event("not_intercepted", "elsewhere")), record_.size());
}

TEST_F(WebviewHostTest, CarriesEndpointRequestsInAndAnswersOut) {
  const json& answer = record_[find(record_, event("response", "call"))];
  EXPECT_EQ(answer["status"], 200);
  EXPECT_EQ(answer["headers"],
            "Content-Type: application/json\r\nSkiff-Reply-Status: ok\r\n"
            "Access-Control-Allow-Origin: *");
  json echo = json::parse(answer["body"].get<std::string>());
  EXPECT_EQ(echo["method"], "POST");
  EXPECT_EQ(echo["url"], "http://ipc.localhost/plugin%3Aapp%7Cversion");
  EXPECT_EQ(echo["headers"],
            json::array({json::array({"Content-Type", "application/json"}),
                         json::array({"Origin", "http://skiff.localhost"}),
                         json::array({"Skiff-Invoke-Key", kInvokeKey}),
                         json::array({"Skiff-Callback", "7"}), json::array({"Skiff-Error", "8"})}));
  EXPECT_EQ(echo["body"], "{\"a\":\"\u00e9\"}");

  // An answer given after the event returned completes the held request.
  const json& later = record_[find(record_, event("response", "call answered later"))];
  EXPECT_EQ(json::parse(later["body"].get<std::string>())["body"], "");
  // A wrong key: the request is let go without an answer.
  EXPECT_EQ(find(record_, event("response", "wrong key")), record_.size());
  EXPECT_LT(find(record_, event("deferral_released", "wrong key")), record_.size());
}

TEST_F(WebviewHostTest, HandsMessagesToTheChannelWithTheSendersAddress) {
  std::size_t delivered = find(record_, event("message_delivered", "message"));
  ASSERT_LT(delivered, record_.size());
  std::vector<std::string> replies;
  for (const json& entry : record_) {
    if (entry.value("call", "") == "ExecuteScript") replies.push_back(entry["script"]);
  }
  EXPECT_EQ(replies, (std::vector<std::string>{
                         R"(reply("{\"cmd\":\"x\"}", "https://erp.corvanta.com/page?q=1"))",
                         R"(reply("{\"not\":\"a string\"}", "https://erp.corvanta.com/"))"}));
}

TEST_F(WebviewHostTest, ANewDocumentEndsTheListenersOfTheOneBefore) {
  ASSERT_LT(find(record_, event("content_loading", "next document")), record_.size());
  EXPECT_EQ(application_->may_close, true);
}

TEST_F(WebviewHostTest, OpensNoNewWindow) {
  const json& popup = record_[find(record_, event("new_window", "popup"))];
  EXPECT_EQ(popup["handled"], true);
  EXPECT_EQ(find(record_, call("put_NewWindow")), record_.size());
}

TEST_F(WebviewHostTest, ACloseRequestDestroysOnlyTheHostArea) {
  std::size_t requested = find(record_, event("close_requested", "close"));
  std::size_t closed = find(record_, call("Close"), requested);
  ASSERT_LT(closed, record_.size());
  EXPECT_EQ(record_[closed]["parent_alive"], true);
  EXPECT_TRUE(IsWindow(parent_));
  RECT area = host_->area();
  EXPECT_EQ(area.right - area.left, 0);
  std::size_t entries = json::parse(read_record_()).size();
  host_->evaluate_script("after close");  // nothing reaches a page that is gone
  EXPECT_EQ(json::parse(read_record_()).size(), entries);
}

TEST_F(WebviewHostTest, CallsNothingItDidNotDeclareAsUsed) {
  for (const json& entry : record_) EXPECT_FALSE(entry.contains("unexpected")) << entry.dump();
}

}  // namespace
}  // namespace skiff::win32::webview2

namespace skiff::win32::webview2 {
namespace {

TEST_F(WebviewHostTest, ARuntimeThatCannotStartIsTheWebView2Error) {
  HMODULE standin = GetModuleHandleW(L"EmbeddedBrowserWebView.dll");
  auto fail_next = reinterpret_cast<void (*)(HRESULT)>(
      reinterpret_cast<void*>(GetProcAddress(standin, "standin_fail_next_environment")));
  fail_next(E_ACCESSDENIED);
  HWND parent = make_parent(640, 480);
  auto created = create_webview_host(parent, spec_, *runtime_);
  auto* error = std::get_if<HostError>(&created);
  ASSERT_NE(error, nullptr);
  EXPECT_TRUE(error->text.starts_with(
      "runtime error: failed to create webview: WebView2 error: environment: "))
      << error->text;
  EXPECT_TRUE(error->text.ends_with("(HRESULT 0x80070005)")) << error->text;
  DestroyWindow(parent);
}

}  // namespace
}  // namespace skiff::win32::webview2
