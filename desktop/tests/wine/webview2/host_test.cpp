// The web view host against the stand-in runtime: what it hands the runtime, the settings and
// scripts before the one navigation, how it answers the page's requests, messages, navigations,
// new-window and close requests, and that replies made on worker threads leave the runtime's
// objects on the window thread. The application behind the shell's page bridge is a small one of
// this test that echoes each call that reaches it, so the host's translation shows in every
// answer.
#include "skiff/win32/webview2/host.hpp"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../../support/message_pump.hpp"
#include "../../support/runtime_fakes.hpp"
#include "../../support/time_limit.hpp"
#include "skiff/core/bridge/channel_message.hpp"
#include "skiff/core/bridge/page_bridge.hpp"
#include "skiff/core/platform/windows/com_apartment.hpp"
#include "skiff/core/platform/windows/text.hpp"
#include "skiff/core/runtime.hpp"
#include "skiff/win32/message_window.hpp"
#include "skiff/win32/webview2/channel_script.hpp"
#include "skiff/win32/webview2/reply_routes.hpp"

namespace skiff::win32::webview2 {
namespace {

using nlohmann::json;

constexpr char kInvokeKey[] = "K3y-0f-th1s-t3st-run";
constexpr char kIdentifier[] = "com.corvanta.erp";

// The tests run on the thread that starts the program: it is the window thread, in the COM
// apartment the event loop enters.
const auto window_thread_apartment = ComApartment::enter_with_ole();

// The window thread's loop as the runtime reaches it: the program's own message window, whose
// tasks also run while the host waits for the runtime in a message loop of its own. (Messages
// posted to the thread itself would be dropped there, and a task would wait for ever.)
class WindowThreadLoop final : public LoopProxy {
 public:
  void post(std::function<void()> task) override { messages_->post(std::move(task)); }
  // The host never stops the loop.
  void request_exit() override {}

 private:
  std::unique_ptr<win32::MessageWindow> messages_ = win32::MessageWindow::create().value();
};

class EchoApplication final : public skiff::testing::StaticApplication {
 public:
  explicit EchoApplication(std::vector<WindowSpec> window_list = {}) {
    windows = std::move(window_list);
    info = {"Corvanta ERP", "1.0.0", kIdentifier, {}};
  }

  void attach(Runtime& runtime) override { runtime_ = &runtime; }

  HttpResponse serve_local_origin(const HttpRequest& request,
                                  const WebviewLabel& webview) const override {
    std::string body = request.method + " " + request.url + " for " + webview.window;
    return {200,
            {{"Content-Type", "text/html"},
             {"Access-Control-Allow-Origin", "https://erp.corvanta.com"}},
            {body.begin(), body.end()}};
  }

  // The shell admits every call whose key matched.
  CallVerdict admit_call(const CallRequest&, const WebviewLabel&) const override {
    return CallVerdict::admit();
  }

  // Every call first answers the calls held so far. "listen" registers a close-requested
  // listener as the event plug-in would, and "may close?" asks the runtime whether the window
  // may close now; neither is answered. Other calls are answered with what reached the
  // application: "later" when the next call comes, "worker" from a worker thread, the rest at
  // once.
  bool handle_app_command(Invocation& invocation) override {
    answer_later_requests();
    const CallRequest& call = invocation.request;
    ReplySink reply = invocation.reply;
    if (call.command == "listen") {
      runtime_->listeners().add("skiff://close-requested", "main", "d1", 1);
      return true;
    }
    if (call.command == "may close?") {
      may_close = runtime_->close_requested("main");
      return true;
    }
    Reply answer = Reply::success(echo(call));
    if (call.command == "later") {
      later_.push_back([reply, answer] { reply(answer); });
    } else if (call.command == "worker") {
      reply_from_worker(std::move(reply), std::move(answer));
    } else {
      reply(std::move(answer));
    }
    return true;
  }

  // What reached the application of a call.
  static json echo(const CallRequest& call) {
    json headers = json::array();
    for (const Header& header : call.headers) headers.push_back({header.name, header.value});
    const auto* bytes = std::get_if<Bytes>(&call.body);
    return {{"command", call.command},
            {"origin", call.origin_url.serialize()},
            {"callback", call.callback},
            {"error", call.error},
            {"headers", headers},
            {"body",
             bytes ? json(std::string(bytes->begin(), bytes->end())) : std::get<json>(call.body)}};
  }

  std::optional<bool> may_close;

  // Answers held back, given now.
  void answer_later_requests() {
    for (auto& answer : later_) answer();
    later_.clear();
  }

  void join_workers() {
    for (std::thread& worker : workers_) worker.join();
    workers_.clear();
  }

 private:
  // As the bridge does for a command that runs on a worker thread: the reply path travels to the
  // worker, which posts the reply back to the window thread and lets its own copy go.
  template <class Sink, class Value>
  void reply_from_worker(Sink sink, Value value) {
    workers_.emplace_back([runtime = runtime_, sink = std::move(sink), value = std::move(value)] {
      runtime->post_to_main([sink, value] { sink(value); });
    });
  }

  Runtime* runtime_ = nullptr;
  std::vector<std::function<void()>> later_;
  std::vector<std::thread> workers_;
};

// The "app" plug-in of these tests: its calls reach the application's handler as its own.
class ForwardingPlugin final : public Plugin {
 public:
  explicit ForwardingPlugin(EchoApplication& application) : application_(application) {}
  std::string_view name() const override { return "app"; }
  bool handle(Invocation& invocation) override {
    return application_.handle_app_command(invocation);
  }

 private:
  EchoApplication& application_;
};

// The reply script the message channel runs for a scripted message: a call of `command` with
// callback 1, error 2 and no payload, posted by the document at `document`, echoed.
std::string echo_script(std::string command, std::string_view document) {
  CallRequest sent;
  sent.command = std::move(command);
  sent.callback = 1;
  sent.error = 2;
  sent.origin_url = *Url::parse(document);
  sent.body = json::object();
  return bridge::channel_reply_script(Reply::success(EchoApplication::echo(sent)), "", 1, 2);
}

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
   "headers": [["Origin", "https://erp.corvanta.com"], ["Skiff-Invoke-Key", "{invoke_key}"],
               ["Skiff-Callback", "1"], ["Skiff-Error", "2"]]},
  {"name": "wrong key", "kind": "resource", "method": "POST", "uri": "http://ipc.localhost/x",
   "headers": [["Origin", "https://erp.corvanta.com"], ["Skiff-Invoke-Key", "not-the-key"],
               ["Skiff-Callback", "1"], ["Skiff-Error", "2"]], "body": "{}"},
  {"name": "elsewhere", "kind": "resource", "method": "GET", "uri": "https://erp.corvanta.com/"},
  {"name": "local origin with a user name", "kind": "resource", "method": "GET",
   "uri": "http://x@skiff.localhost/"},
  {"name": "endpoint with a password", "kind": "resource", "method": "POST",
   "uri": "http://x:y@ipc.localhost/plugin%3Aapp%7Cversion",
   "headers": [["Origin", "http://skiff.localhost"], ["Skiff-Invoke-Key", "{invoke_key}"],
               ["Skiff-Callback", "1"], ["Skiff-Error", "2"]], "body": "{}"},
  {"name": "call of a frame of another site", "kind": "resource", "method": "POST",
   "frame": "https://other.example", "uri": "http://ipc.localhost/plugin%3Aapp%7Cversion",
   "headers": [["Origin", "https://other.example"], ["Skiff-Invoke-Key", "{invoke_key}"],
               ["Skiff-Callback", "1"], ["Skiff-Error", "2"]], "body": "{}"},
  {"name": "local origin in a frame", "kind": "resource", "method": "GET",
   "frame": "http://skiff.localhost", "uri": "http://skiff.localhost/frame.html"},
  {"name": "call of the local frame", "kind": "resource", "method": "POST",
   "frame": "http://skiff.localhost", "uri": "http://ipc.localhost/plugin%3Aapp%7Cversion",
   "headers": [["Origin", "http://skiff.localhost"], ["Skiff-Invoke-Key", "{invoke_key}"],
               ["Skiff-Callback", "1"], ["Skiff-Error", "2"]], "body": "{}"},
  {"name": "user name form in a frame of another site", "kind": "resource", "method": "GET",
   "frame": "https://other.example", "uri": "http://x@skiff.localhost/"},
  {"name": "shared worker's script", "kind": "resource", "method": "GET", "worker": "shared",
   "uri": "http://skiff.localhost/worker.js"},
  {"name": "service worker's call", "kind": "resource", "method": "POST", "worker": "service",
   "uri": "http://ipc.localhost/plugin%3Aapp%7Cversion",
   "headers": [["Origin", "https://erp.corvanta.com"], ["Skiff-Invoke-Key", "{invoke_key}"],
               ["Skiff-Callback", "1"], ["Skiff-Error", "2"]], "body": "{}"},
  {"name": "local origin, written out", "kind": "resource", "method": "GET",
   "uri": "HTTP://Skiff.LOCALHOST:80/main.js#part"},
  {"name": "remote address holding the local host", "kind": "resource", "method": "GET",
   "uri": "http://remote.example/?to=me@skiff.localhost/x"},
  {"name": "remote address holding the endpoint host", "kind": "resource", "method": "POST",
   "frame": "https://other.example", "uri": "http://remote.example/a?b=me@ipc.localhost/x",
   "headers": [["Origin", "https://other.example"]], "body": "{}"},
  {"name": "message", "kind": "message", "source": "https://erp.corvanta.com/page?q=1",
   "message": "{\"cmd\":\"x\",\"callback\":1,\"error\":2,\"__skiffInvokeKey\":\"{invoke_key}\"}"},
  {"name": "object message", "kind": "message", "source": "https://erp.corvanta.com/",
   "message": {"not": "a string"}},
  {"name": "listen", "kind": "message", "source": "http://skiff.localhost/",
   "message": "{\"cmd\":\"listen\",\"callback\":1,\"error\":2,\"__skiffInvokeKey\":\"{invoke_key}\"}"},
  {"name": "next document", "kind": "content_loading"},
  {"name": "may close", "kind": "message", "source": "https://erp.corvanta.com/",
   "message": "{\"cmd\":\"may close?\",\"callback\":1,\"error\":2,\"__skiffInvokeKey\":\"{invoke_key}\"}"},
  {"name": "call answered after the close", "kind": "resource", "method": "POST",
   "uri": "http://ipc.localhost/later",
   "headers": [["Origin", "https://erp.corvanta.com"], ["Skiff-Invoke-Key", "{invoke_key}"],
               ["Skiff-Callback", "1"], ["Skiff-Error", "2"]]},
  {"name": "popup", "kind": "new_window", "uri": "https://example.com/"},
  {"kind": "navigation", "name": "local origin", "uri": "http://skiff.localhost/index.html"},
  {"kind": "navigation", "name": "local origin, port 80", "uri": "http://skiff.localhost:80/"},
  {"kind": "navigation", "name": "endpoint", "uri": "http://ipc.localhost/"},
  {"kind": "navigation", "name": "ERP", "uri": "https://erp.corvanta.com/other"},
  {"kind": "navigation", "name": "elsewhere", "uri": "https://example.com/"},
  {"kind": "navigation", "name": "localhost itself", "uri": "http://localhost:8080/"},
  {"kind": "navigation", "name": "local host, port 8080", "uri": "http://skiff.localhost:8080/"},
  {"kind": "navigation", "name": "local host, https", "uri": "https://skiff.localhost/"},
  {"kind": "navigation", "name": "local host, https 443", "uri": "https://skiff.localhost:443/"},
  {"kind": "navigation", "name": "endpoint host, port 8080", "uri": "http://ipc.localhost:8080/x"},
  {"kind": "navigation", "name": "other name", "uri": "http://erp.localhost/"},
  {"kind": "navigation", "name": "trailing dot", "uri": "http://skiff.localhost./"},
  {"kind": "navigation", "name": "local origin with a user name", "uri": "http://x@skiff.localhost/"},
  {"kind": "navigation", "name": "endpoint with a password", "uri": "http://x:y@ipc.localhost/"},
  {"name": "close", "kind": "close"}
])");

// The page's events, with the wrong-key call followed by as many more unanswered calls as one
// document may keep open.
json page_events() {
  json events = kPageEvents;
  auto at = std::find_if(events.begin(), events.end(),
                         [](const json& e) { return e["name"] == "wrong key"; });
  json unanswered = *at;
  for (std::size_t i = 1; i <= bridge::HeldCalls::kUnansweredPerDocument; ++i) {
    unanswered["name"] = "unanswered " + std::to_string(i);
    at = events.insert(at + 1, unanswered);
  }
  return events;
}

// Calls whose replies are made on worker threads.
const json kWorkerEvents = json::parse(R"([
  {"name": "worker call", "kind": "resource", "method": "POST", "uri": "http://ipc.localhost/worker",
   "headers": [["Origin", "http://skiff.localhost"], ["Skiff-Invoke-Key", "{invoke_key}"],
               ["Skiff-Callback", "1"], ["Skiff-Error", "2"]],
   "body": "{}"},
  {"name": "worker message", "kind": "message", "source": "http://skiff.localhost/",
   "message": "{\"cmd\":\"worker\",\"callback\":1,\"error\":2,\"__skiffInvokeKey\":\"{invoke_key}\"}"}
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

WindowThreadLoop& window_thread_loop() {
  static WindowThreadLoop loop;
  return loop;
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

using skiff::testing::dispatch_messages_until;

// A test that waits for ever, in the host's own waits for the runtime too, fails by name.
const bool time_limited = (skiff::testing::TimeLimit::install(std::chrono::seconds(60)), true);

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

// The stand-in runtime's functions for tests, from the library beside this test.
struct StandIn {
  const char* (*read_record)() = nullptr;
  int (*script_played)() = nullptr;
  void (*set_script)(const char*) = nullptr;

  json record() const { return json::parse(read_record()); }
};

template <class Function>
Function standin_function(HMODULE library, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

const StandIn& standin() {
  static const StandIn loaded = [] {
    // A relative browser folder is relative to the program's folder: the stand-in lies beside
    // this test.
    SetEnvironmentVariableW(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", L"standin_runtime");
    HMODULE library = LoadLibraryW(
        (executable_folder() + L"\\standin_runtime\\EBWebView\\x64\\EmbeddedBrowserWebView.dll")
            .c_str());
    if (!library) return StandIn{};
    return StandIn{standin_function<const char* (*)()>(library, "standin_record"),
                   standin_function<int (*)()>(library, "standin_script_played"),
                   standin_function<void (*)(const char*)>(library, "standin_set_script")};
  }();
  return loaded;
}

// What a refused creation says: the error's text, or that the window was closed meanwhile.
std::string refusal_text(const HostRefusal& refusal) {
  if (const auto* error = std::get_if<HostError>(&refusal)) return error->text;
  return "the window was closed while the web view was created";
}

WindowSpec main_window_spec() {
  WindowSpec window;
  window.label = "main";
  window.url = *Url::parse("https://erp.corvanta.com/");
  window.zoom_hotkeys_enabled = false;
  window.drag_drop_enabled = true;
  return window;
}

class WebviewHostTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_NE(standin().read_record, nullptr);
    standin().set_script(page_events().dump().c_str());
    // What the suites before this one recorded is theirs.
    const std::size_t first_entry = standin().record().size();

    application_ = new EchoApplication;
    plugins_.add(std::make_shared<ForwardingPlugin>(*application_));
    runtime_ = new Runtime(kInvokeKey, plugins_, *application_);
    runtime_->set_loop(&window_thread_loop());
    skiff::testing::open_recording_window(*runtime_, "main");
    application_->attach(*runtime_);
    window_spec_ = main_window_spec();
    // Prepared as the backend does, before the window exists.
    auto prepared = prepare_webview(window_spec_, *runtime_);
    environment_asked_before_window_ =
        find(standin().record(), call("CreateWebViewEnvironmentWithOptionsInternal"), first_entry) <
        standin().record().size();
    parent_ = make_parent(800, 600);
    auto created = create_webview_host(parent_, window_spec_, *runtime_, std::move(prepared));
    if (!created) FAIL() << refusal_text(created.error());
    host_ = (*std::move(created)).release();

    // The window grows: the host area follows.
    SetWindowPos(parent_, nullptr, 0, 0, 1000, 700, SWP_NOMOVE | SWP_NOZORDER);
    host_->fit_to_parent();
    ASSERT_TRUE(dispatch_messages_until([] {
      return standin().script_played() != 0 && host_->area().right == 0;
    })) << "the stand-in played the page's events and the page closed its web view";
    application_->answer_later_requests();
    const json record = standin().record();
    record_ = json(record.begin() + std::ptrdiff_t(first_entry), record.end());
  }

  static inline PluginRegistry plugins_;
  static inline EchoApplication* application_ = nullptr;
  static inline Runtime* runtime_ = nullptr;
  static inline HWND parent_ = nullptr;
  static inline WindowSpec window_spec_;
  static inline WebviewHost* host_ = nullptr;
  static inline bool environment_asked_before_window_ = false;
  static inline json record_;
};

TEST_F(WebviewHostTest, StartsTheEnvironmentBeforeTheWindowExistsAndCreatesNoOther) {
  EXPECT_TRUE(environment_asked_before_window_);
  auto environments = std::count_if(record_.begin(), record_.end(), [](const json& e) {
    return e.value("call", "") == "CreateWebViewEnvironmentWithOptionsInternal";
  });
  EXPECT_EQ(environments, 1);
}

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
        "add_ContentLoading", "add_WebMessageReceived", "add_WebResourceRequested",
        // The diagnostics log's: the first navigation's result must not be missed.
        "add_NavigationCompleted", "add_ProcessFailed"}) {
    EXPECT_LT(find(record_, call(subscription)), navigate) << subscription;
  }
  // Every frame's and worker's requests, on a runtime that has the request source kinds.
  const json all_sources = 0xFFFFFFFFu;
  json filters = json::array();
  for (const json& entry : record_) {
    if (entry.value("call", "") != "AddWebResourceRequestedFilterWithRequestSourceKinds") continue;
    filters.push_back({entry["uri"], entry["context"], entry["source_kinds"]});
  }
  EXPECT_EQ(filters, json::array({json::array({"http://skiff.localhost/*", 0, all_sources}),
                                  json::array({"http://*@skiff.localhost/*", 0, all_sources}),
                                  json::array({"http://ipc.localhost/*", 0, all_sources}),
                                  json::array({"http://*@ipc.localhost/*", 0, all_sources})}));
  EXPECT_LT(find(record_, call("AddWebResourceRequestedFilterWithRequestSourceKinds")), navigate);
  EXPECT_EQ(find(record_, call("AddWebResourceRequestedFilter")), record_.size());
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
  EXPECT_EQ(scripts, bridge::document_start_scripts(*runtime_, {"main", "main"}, kChannelScript));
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
  // With a user name or password, the engine would fetch our hosts from the loopback interface:
  // such requests are refused here and never go on.
  for (const char* name : {"local origin with a user name", "endpoint with a password"}) {
    std::size_t at = find(record_, event("response", name));
    ASSERT_LT(at, record_.size()) << name;
    EXPECT_EQ(record_[at]["status"], 403) << name;
    EXPECT_EQ(record_[at]["headers"], "Content-Type: text/plain") << name;
  }
}

// Requests of frames of other origins and of workers reach the shell as the top document's do,
// never whatever listens on the loopback interface.
TEST_F(WebviewHostTest, AnswersTheRequestsOfEveryFrameAndWorker) {
  struct Answered {
    const char* name;
    int status;
    const char* reached;  // what reached the application, for an answered request
  };
  const Answered requests[] = {
      {"call of a frame of another site", 200, "plugin:app|version from https://other.example/"},
      {"local origin in a frame", 200, "GET http://skiff.localhost/frame.html for main"},
      {"call of the local frame", 200, "plugin:app|version from http://skiff.localhost/"},
      {"user name form in a frame of another site", 403, nullptr},
      {"shared worker's script", 200, "GET http://skiff.localhost/worker.js for main"},
      {"service worker's call", 200, "plugin:app|version from https://erp.corvanta.com/"},
      // The runtime hands the address over normalised, as it matches it.
      {"local origin, written out", 200, "GET http://skiff.localhost/main.js for main"},
  };
  for (const Answered& request : requests) {
    SCOPED_TRACE(request.name);
    EXPECT_EQ(find(record_, event("not_intercepted", request.name)), record_.size());
    const std::size_t at = find(record_, event("response", request.name));
    EXPECT_LT(at, record_.size());
    if (at == record_.size()) continue;
    EXPECT_EQ(record_[at]["status"], request.status);
    if (!request.reached) continue;
    const std::string body = record_[at]["body"];
    const json echo = json::parse(body, nullptr, false);
    EXPECT_EQ(echo.is_object() ? echo["command"].get<std::string>() + " from " +
                                     echo["origin"].get<std::string>()
                               : body,
              request.reached);
  }
}

// The runtime's wildcard matches the whole address, so the filters for the user-name forms of
// the shell's hosts also take remote addresses that merely hold such a form in their query: the
// shell leaves those to the network as they are.
TEST_F(WebviewHostTest, LeavesRemoteAddressesTheFiltersTookToTheNetwork) {
  for (const char* name :
       {"remote address holding the local host", "remote address holding the endpoint host"}) {
    EXPECT_LT(find(record_, event("no_response", name)), record_.size()) << name;
    EXPECT_EQ(find(record_, event("response", name)), record_.size()) << name;
  }
}

TEST_F(WebviewHostTest, CarriesEndpointRequestsInAndAnswersOut) {
  const json& answer = record_[find(record_, event("response", "call"))];
  EXPECT_EQ(answer["status"], 200);
  EXPECT_EQ(
      answer["headers"],
      "Access-Control-Allow-Origin: *\r\nAccess-Control-Expose-Headers: Skiff-Reply-Status\r\n"
      "Skiff-Reply-Status: ok\r\nContent-Type: application/json");
  json echo = json::parse(answer["body"].get<std::string>());
  EXPECT_EQ(echo["command"], "plugin:app|version");
  EXPECT_EQ(echo["origin"], "http://skiff.localhost/");
  EXPECT_EQ(echo["callback"], 7);
  EXPECT_EQ(echo["error"], 8);
  EXPECT_EQ(echo["headers"],
            json::array({json::array({"Content-Type", "application/json"}),
                         json::array({"Origin", "http://skiff.localhost"}),
                         json::array({"Skiff-Invoke-Key", kInvokeKey}),
                         json::array({"Skiff-Callback", "7"}), json::array({"Skiff-Error", "8"})}));
  EXPECT_EQ(echo["body"], json({{"a", "\u00e9"}}));

  // An answer given after the event returned completes the held request.
  const json& later = record_[find(record_, event("response", "call answered later"))];
  EXPECT_EQ(json::parse(later["body"].get<std::string>())["body"], "");
}

// A call left unanswered (a wrong key) stays open while its document lives, as the page sees an
// unanswered call; the shell completes it itself, never letting the runtime send it on to the
// loopback interface with its invoke key.
TEST_F(WebviewHostTest, CompletesEveryRequestItTookItself) {
  for (const json& entry : record_) {
    EXPECT_NE(entry.value("event", ""), "deferral_released") << entry.dump();
  }
  auto completed_unanswered = [&](const std::string& name) {
    std::size_t at = find(record_, event("response", name));
    EXPECT_LT(at, record_.size()) << name;
    if (at == record_.size()) return at;
    EXPECT_EQ(record_[at]["status"], 503) << name;
    EXPECT_EQ(record_[at]["headers"], "Content-Type: text/plain") << name << ": no page reads it";
    return at;
  };
  // The document's last event, and the next document (recorded once its handlers have run).
  const std::size_t last_event = find(record_, event("message_delivered", "listen"));
  const std::size_t next_document = find(record_, event("content_loading", "next document"));
  // Past the cap of one document, the oldest goes first; the rest when the document ends.
  EXPECT_LT(completed_unanswered("wrong key"), last_event);
  for (const char* name : {"unanswered 1", "unanswered 64"}) {
    const std::size_t completed = completed_unanswered(name);
    EXPECT_GT(completed, last_event) << name;
    EXPECT_LT(completed, next_document) << name;
  }
  // The page closed its web view before the answer: the request was completed with the web view,
  // and the answer goes nowhere.
  EXPECT_GT(completed_unanswered("call answered after the close"),
            find(record_, event("close_requested", "close")));
}

TEST_F(WebviewHostTest, NavigatesUnderLocalhostOnlyToTheAddressesTheShellAnswers) {
  struct Navigation {
    const char* name;
    bool cancelled;
  };
  const Navigation navigations[] = {
      {"Navigate", false},  // the window's own address
      {"local origin", false},
      {"local origin, port 80", false},  // the default port written out: the same address
      {"endpoint", false},
      {"ERP", false},
      {"elsewhere", false},
      {"localhost itself", false},  // remote for the admission check, no name of ours
      // Loopback servers of whoever runs one, under names the engine resolves to this machine.
      {"local host, port 8080", true},
      {"local host, https", true},
      {"local host, https 443", true},
      {"endpoint host, port 8080", true},
      {"other name", true},
      {"trailing dot", true},
      {"local origin with a user name", true},
      {"endpoint with a password", true},
  };
  for (const Navigation& navigation : navigations) {
    std::size_t at = find(record_, event("navigation_starting", navigation.name));
    ASSERT_LT(at, record_.size()) << navigation.name;
    EXPECT_EQ(record_[at]["cancelled"], navigation.cancelled) << navigation.name;
  }
}

TEST_F(WebviewHostTest, HandsMessagesToTheChannelWithTheSendersAddress) {
  std::size_t delivered = find(record_, event("message_delivered", "message"));
  ASSERT_LT(delivered, record_.size());
  std::vector<std::string> replies;
  for (const json& entry : record_) {
    if (entry.value("call", "") == "ExecuteScript") replies.push_back(entry["script"]);
  }
  // The echo is posted to the window thread and the console error runs at once: which comes
  // first depends on what else the loop holds then, so the two are compared as a set.
  std::vector<std::string> expected{
      echo_script("x", "https://erp.corvanta.com/page?q=1"),
      // A message that is not a string reaches the decoder as its JSON text.
      bridge::console_error_script("invalid message: missing field `cmd`")};
  std::sort(replies.begin(), replies.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(replies, expected);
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
  std::size_t entries = standin().record().size();
  host_->evaluate_script("after close");  // nothing reaches a page that is gone
  EXPECT_EQ(standin().record().size(), entries);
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
  auto created = create_webview_host(parent, window_spec_, *runtime_);
  ASSERT_FALSE(created);
  auto* error = std::get_if<HostError>(&created.error());
  ASSERT_NE(error, nullptr);
  EXPECT_TRUE(error->text.starts_with(
      "runtime error: failed to create webview: WebView2 error: environment: "))
      << error->text;
  EXPECT_TRUE(error->text.ends_with("(HRESULT 0x80070005)")) << error->text;
  DestroyWindow(parent);
}

}  // namespace
}  // namespace skiff::win32::webview2

namespace skiff::win32::webview2 {
namespace {

// Replies made on worker threads, as the opener's commands make them: the reply paths travel to
// another thread and are let go there, while the runtime's objects stay on the window thread.
class WebviewHostRepliesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_NE(standin().read_record, nullptr);
    standin().set_script(kWorkerEvents.dump().c_str());
    first_entry_ = standin().record().size();

    application_ = new EchoApplication;
    runtime_ = new Runtime(kInvokeKey, plugins_, *application_);
    runtime_->set_loop(&window_thread_loop());
    skiff::testing::open_recording_window(*runtime_, "main");
    application_->attach(*runtime_);
    HWND parent = make_parent(640, 480);
    auto created = create_webview_host(parent, main_window_spec(), *runtime_);
    if (!created) FAIL() << refusal_text(created.error());
    (*std::move(created)).release();

    ASSERT_TRUE(dispatch_messages_until([] {
      json record = standin().record();
      return find(record, event("response", "worker call"), first_entry_) < record.size() &&
             find(record, call("ExecuteScript"), first_entry_) < record.size();
    })) << "the worker threads' replies reached the page on both transports";
    application_->join_workers();
    record_ = standin().record();
  }

  static inline PluginRegistry plugins_;
  static inline EchoApplication* application_ = nullptr;
  static inline Runtime* runtime_ = nullptr;
  static inline std::size_t first_entry_ = 0;
  static inline json record_;
};

TEST_F(WebviewHostRepliesTest, ReachThePage) {
  const json& answer = record_[find(record_, event("response", "worker call"), first_entry_)];
  EXPECT_EQ(json::parse(answer["body"].get<std::string>())["command"], "worker");
  const json& script = record_[find(record_, call("ExecuteScript"), first_entry_)];
  EXPECT_EQ(script["script"], echo_script("worker", "http://skiff.localhost/"));
}

TEST_F(WebviewHostRepliesTest, LeaveEveryRuntimeObjectOnTheWindowThread) {
  for (const json& entry : record_) {
    EXPECT_NE(entry.value("event", ""), "off_thread_reference") << entry.dump();
  }
}

}  // namespace
}  // namespace skiff::win32::webview2

namespace skiff::win32::webview2 {
namespace {

// The browser process exits, and the runtime cannot start again: the old web view is closed,
// nothing more is asked of the runtime, and the window keeps its host area.
class WebviewHostRecreationTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_NE(standin().read_record, nullptr);
    standin().set_script(R"({"https://erp.corvanta.com/": [
      {"name": "browser process exited", "kind": "process_failed", "process_failed_kind": 0}]})");
    first_entry_ = standin().record().size();

    WindowSpec window_spec = main_window_spec();
    window_spec.connection_page = *Url::parse("http://skiff.localhost/connection.html");
    application_ = new EchoApplication({window_spec});
    runtime_ = new Runtime(kInvokeKey, plugins_, *application_);
    application_->attach(*runtime_);
    parent_ = make_parent(640, 480);
    auto created = create_webview_host(parent_, window_spec, *runtime_);
    if (!created) FAIL() << refusal_text(created.error());
    host_ = (*std::move(created)).release();

    HMODULE library = GetModuleHandleW(L"EmbeddedBrowserWebView.dll");
    auto fail_next = reinterpret_cast<void (*)(HRESULT)>(
        reinterpret_cast<void*>(GetProcAddress(library, "standin_fail_next_environment")));
    fail_next(E_ACCESSDENIED);
    ASSERT_TRUE(dispatch_messages_until([] {
      json record = standin().record();
      return find(
                 record, [](const json& e) { return e.value("event", "") == "environment_failed"; },
                 first_entry_) < record.size();
    })) << "the runtime refused to start again after the browser process exited";
    record_ = standin().record();
  }

  static inline PluginRegistry plugins_;
  static inline EchoApplication* application_ = nullptr;
  static inline Runtime* runtime_ = nullptr;
  static inline HWND parent_ = nullptr;
  static inline WebviewHost* host_ = nullptr;
  static inline std::size_t first_entry_ = 0;
  static inline json record_;
};

TEST_F(WebviewHostRecreationTest, ClosesTheOldWebViewAndAsksNothingMoreOnceTheRuntimeFails) {
  std::size_t exited =
      find(record_, event("process_failed", "browser process exited"), first_entry_);
  std::size_t closed = find(record_, call("Close"), exited);
  std::size_t created_again =
      find(record_, call("CreateWebViewEnvironmentWithOptionsInternal"), exited);
  ASSERT_LT(created_again, record_.size());
  EXPECT_LT(closed, created_again);
  for (std::size_t i = created_again + 1; i < record_.size(); ++i) {
    EXPECT_FALSE(record_[i].contains("call")) << record_[i].dump();
  }
  EXPECT_TRUE(IsWindow(parent_));
  RECT client{}, area = host_->area();
  GetClientRect(parent_, &client);
  EXPECT_EQ(area.right - area.left, client.right);
}

}  // namespace
}  // namespace skiff::win32::webview2

namespace skiff::win32::webview2 {
namespace {

// A runtime older than the request source kinds (before 1.0.2365.46): the filters are added with
// the call it has, which hands the shell the top document's requests and its same-origin
// frames'.
class WebviewHostOnAnOlderRuntimeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_NE(standin().read_record, nullptr);
    SetEnvironmentVariableW(L"SKIFF_STANDIN_WITHOUT_SOURCE_KINDS", L"1");
    standin().set_script(R"([
      {"name": "call of a frame of the same site", "kind": "resource", "method": "POST",
       "frame": "https://erp.corvanta.com", "uri": "http://ipc.localhost/plugin%3Aapp%7Cversion",
       "headers": [["Origin", "https://erp.corvanta.com"], ["Skiff-Invoke-Key", "{invoke_key}"],
                   ["Skiff-Callback", "1"], ["Skiff-Error", "2"]], "body": "{}"}])");
    first_entry_ = standin().record().size();

    application_ = new EchoApplication;
    runtime_ = new Runtime(kInvokeKey, plugins_, *application_);
    runtime_->set_loop(&window_thread_loop());
    skiff::testing::open_recording_window(*runtime_, "main");
    application_->attach(*runtime_);
    auto created = create_webview_host(make_parent(640, 480), main_window_spec(), *runtime_);
    SetEnvironmentVariableW(L"SKIFF_STANDIN_WITHOUT_SOURCE_KINDS", nullptr);
    if (!created) FAIL() << refusal_text(created.error());
    (*std::move(created)).release();
    ASSERT_TRUE(dispatch_messages_until([] { return standin().script_played() != 0; }));
    const json record = standin().record();
    record_ = json(record.begin() + std::ptrdiff_t(first_entry_), record.end());
  }

  static inline PluginRegistry plugins_;
  static inline EchoApplication* application_ = nullptr;
  static inline Runtime* runtime_ = nullptr;
  static inline std::size_t first_entry_ = 0;
  static inline json record_;
};

TEST_F(WebviewHostOnAnOlderRuntimeTest, AddsTheFiltersWithTheCallItHas) {
  json filters = json::array();
  for (const json& entry : record_) {
    if (entry.value("call", "") != "AddWebResourceRequestedFilter") continue;
    filters.push_back({entry["uri"], entry["context"]});
  }
  EXPECT_EQ(filters, json::array({json::array({"http://skiff.localhost/*", 0}),
                                  json::array({"http://*@skiff.localhost/*", 0}),
                                  json::array({"http://ipc.localhost/*", 0}),
                                  json::array({"http://*@ipc.localhost/*", 0})}));
  EXPECT_LT(find(record_, call("AddWebResourceRequestedFilter")), find(record_, call("Navigate")));
  const std::size_t answer = find(record_, event("response", "call of a frame of the same site"));
  ASSERT_LT(answer, record_.size());
  EXPECT_EQ(record_[answer]["status"], 200);
  for (const json& entry : record_) EXPECT_FALSE(entry.contains("unexpected")) << entry.dump();
}

}  // namespace
}  // namespace skiff::win32::webview2
