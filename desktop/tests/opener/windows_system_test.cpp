// The Windows opening operation against the system's real handlers, in a Wine prefix made for
// this run: a handler registered for https receives the URL, an unknown scheme fails with the
// system's text.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "opener/commands.hpp"
#include "opener/open.hpp"
#include "skiff/core/windows/os_error.hpp"
#include "temp_folder.hpp"

namespace corvanta::opener {
namespace {

using nlohmann::json;

// url_recorder.exe, which the build puts beside this test.
std::wstring recorder_path() {
  wchar_t self[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self, length);
  return path.substr(0, path.find_last_of(L'\\') + 1) + L"url_recorder.exe";
}

// Points the recorder at a file and an event of this test, and awaits its record.
class Recording {
 public:
  Recording() {
    event_name_ = L"corvanta-opener-record-" + std::to_wstring(GetCurrentProcessId());
    event_ = CreateEventW(nullptr, TRUE, FALSE, event_name_.c_str());
    file_ = temp_.path() / "record.bin";
    SetEnvironmentVariableW(L"CORVANTA_RECORD_FILE", file_.wstring().c_str());
    SetEnvironmentVariableW(L"CORVANTA_RECORD_EVENT", event_name_.c_str());
  }
  ~Recording() { CloseHandle(event_); }

  // The arguments the recorder was started with; nothing if it never ran.
  std::optional<std::vector<std::string>> arguments() {
    // Bounded only so that a broken handler cannot hang the test run.
    if (WaitForSingleObject(event_, 120000) != WAIT_OBJECT_0) return std::nullopt;
    std::ifstream in(file_, std::ios::binary);
    std::vector<std::string> arguments;
    for (std::string argument; std::getline(in, argument, '\0');) arguments.push_back(argument);
    return arguments;
  }

 private:
  testing::TempFolder temp_;
  std::wstring event_name_;
  std::filesystem::path file_;
  HANDLE event_ = nullptr;
};

// Registers the recorder as the handler of a URL scheme, the way browsers register.
void register_handler(const std::wstring& scheme) {
  std::wstring command = L"\"" + recorder_path() + L"\" \"%1\"";
  std::wstring key = scheme + L"\\shell\\open\\command";
  ASSERT_EQ(RegSetKeyValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, REG_SZ, command.c_str(),
                            DWORD((command.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetKeyValueW(HKEY_CLASSES_ROOT, scheme.c_str(), L"URL Protocol", REG_SZ, L"",
                            sizeof(wchar_t)),
            ERROR_SUCCESS);
}

skiff::Reply open_url(const std::string& url) {
  skiff::Invocation invocation;
  invocation.command = "open_url";
  invocation.request.body = json{{"url", url}};
  auto scopes = std::make_shared<skiff::CallScopes>();
  scopes->global.allow = {json{{"url", "mailto:*"}}, json{{"url", "tel:*"}},
                          json{{"url", "http://*"}}, json{{"url", "https://*"}}};
  invocation.scopes = scopes;
  return run_command(invocation, OpenerState{});
}

TEST(OpenerWindowsSystem, AnHttpsUrlReachesTheRegisteredHandlerUnchanged) {
  register_handler(L"https");
  Recording recording;
  const std::string url = "https://erp.corvanta.com/reports?year=2026&q=a%20b#top";
  skiff::Reply reply = open_url(url);
  ASSERT_TRUE(reply.ok) << std::get<json>(reply.value).dump();
  EXPECT_EQ(std::get<json>(reply.value), nullptr);
  EXPECT_EQ(recording.arguments(), std::vector<std::string>{url});
}

TEST(OpenerWindowsSystem, AProgramGetsTheTargetAsItsOneArgument) {
  Recording recording;
  const std::string target = "https://example.com/a b \"quoted\" --flag\\";
  const std::wstring recorder = recorder_path();
  const std::string program(recorder.begin(), recorder.end());  // an ASCII path
  EXPECT_EQ(open_target(target, program), std::nullopt);
  EXPECT_EQ(recording.arguments(), std::vector<std::string>{target});
}

TEST(OpenerWindowsSystem, AnUnregisteredSchemeFailsWithTheSystemsText) {
  auto failure = open_target("corvanta-unregistered-scheme:anything", std::nullopt);
  ASSERT_TRUE(failure);
  std::smatch parts;
  ASSERT_TRUE(std::regex_match(*failure, parts, std::regex(R"((.+) \(os error (\d+)\))")))
      << *failure;
  unsigned long code = std::stoul(parts[2]);
  EXPECT_NE(code, 0u);
  EXPECT_EQ(*failure, skiff::os_error_text(code));
  EXPECT_NE(parts[1], "Unknown error") << *failure;
}

}  // namespace
}  // namespace corvanta::opener
