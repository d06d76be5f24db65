// The runtime probe against tables of registry values, environment variables and files.
#include "skiff/win32/webview2/runtime_probe.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>

namespace skiff::win32::webview2 {
namespace {

constexpr auto kMachine32 = RegistryScope::machine_32;
constexpr auto kMachine64 = RegistryScope::machine_64;
constexpr auto kUser = RegistryScope::user;

const std::wstring kEvergreenMachineKey =
    L"SOFTWARE\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
const std::wstring kEvergreenUserKey =
    L"Software\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
const std::wstring kCanaryMachineKey =
    L"SOFTWARE\\Microsoft\\EdgeUpdate\\Clients\\{65C35B14-6C1D-4122-AC46-7148CC9D6497}";
const std::wstring kFolderPolicy =
    L"Software\\Policies\\Microsoft\\Edge\\WebView2\\BrowserExecutableFolder";
const std::wstring kChannelPolicy =
    L"Software\\Policies\\Microsoft\\Edge\\WebView2\\ReleaseChannelPreference";

struct Value {
  RegistryScope scope;
  std::wstring key;
  std::wstring name;
  std::wstring data;
};

class TableSource final : public ProbeSource {
 public:
  std::map<std::wstring, std::wstring, std::less<>> variables;
  std::map<std::tuple<RegistryScope, std::wstring, std::wstring>, std::wstring> values;
  std::set<std::wstring> files;

  void add(const Value& v) { values[{v.scope, v.key, v.name}] = v.data; }

  std::optional<std::wstring> environment(std::wstring_view name) const override {
    auto it = variables.find(name);
    if (it == variables.end()) return std::nullopt;
    return it->second;
  }
  std::optional<std::wstring> registry_value(RegistryScope scope, std::wstring_view key,
                                             std::wstring_view value) const override {
    auto it = values.find({scope, std::wstring(key), std::wstring(value)});
    if (it == values.end()) return std::nullopt;
    return it->second;
  }
  bool file_exists(const std::wstring& path) const override { return files.contains(path); }
  std::wstring executable_name() const override { return L"corvanta-erp.exe"; }
  std::wstring executable_folder() const override { return L"C:\\Apps\\Corvanta"; }
};

struct ProbeCase {
  const char* name;
  std::vector<Value> values;
  std::map<std::wstring, std::wstring, std::less<>> variables;
  std::set<std::wstring> files;
  std::optional<RuntimeLocation> expected;
};

RuntimeLocation installed(std::wstring folder, std::wstring version) {
  return {RuntimeKind::installed, std::move(folder), std::move(version)};
}
RuntimeLocation given(std::wstring folder) {
  return {RuntimeKind::given_folder, std::move(folder), {}};
}

const std::wstring kGivenLibrary = L"D:\\Runtime\\EBWebView\\x64\\EmbeddedBrowserWebView.dll";

// Where the update service installs runtimes, and a runtime's library of a given version there.
const std::wstring kMachineFolder = L"C:\\EdgeWebView\\Application";
const std::wstring kUserFolder = L"C:\\Users\\u\\AppData\\Local\\EdgeWebView\\Application";
std::wstring library(const std::wstring& folder, const std::wstring& version) {
  return folder + L"\\" + version + L"\\EBWebView\\x64\\EmbeddedBrowserWebView.dll";
}

const ProbeCase kCases[] = {
    {"nothing installed", {}, {}, {}, std::nullopt},
    {"per-machine Evergreen runtime",
     {{kMachine32, kEvergreenMachineKey, L"pv", L"120.0.2210.91"},
      {kMachine32, kEvergreenMachineKey, L"location", kMachineFolder}},
     {},
     {library(kMachineFolder, L"120.0.2210.91")},
     installed(kMachineFolder + L"\\120.0.2210.91", L"120.0.2210.91")},
    {"version 0.0.0.0 is no runtime",
     {{kMachine32, kEvergreenMachineKey, L"pv", L"0.0.0.0"},
      {kMachine32, kEvergreenMachineKey, L"location", kMachineFolder}},
     {},
     {library(kMachineFolder, L"0.0.0.0")},
     std::nullopt},
    {"empty version is no runtime",
     {{kUser, kEvergreenUserKey, L"pv", L""}, {kUser, kEvergreenUserKey, L"location", kUserFolder}},
     {},
     {},
     std::nullopt},
    {"an entry whose runtime files are gone is no runtime",
     {{kMachine32, kEvergreenMachineKey, L"pv", L"120.0.1"},
      {kMachine32, kEvergreenMachineKey, L"location", kMachineFolder}},
     {},
     {},
     std::nullopt},
    {"an entry without an install location is no runtime",
     {{kMachine32, kEvergreenMachineKey, L"pv", L"120.0.1"}},
     {},
     {library(kMachineFolder, L"120.0.1")},
     std::nullopt},
    {"an entry whose files are gone falls through to the next one",
     {{kMachine32, kEvergreenMachineKey, L"pv", L"120.0.1"},
      {kMachine32, kEvergreenMachineKey, L"location", kMachineFolder},
      {kUser, kEvergreenUserKey, L"pv", L"121.0.1"},
      {kUser, kEvergreenUserKey, L"location", kUserFolder}},
     {},
     {library(kUserFolder, L"121.0.1")},
     installed(kUserFolder + L"\\121.0.1", L"121.0.1")},
    {"per-user runtime",
     {{kUser, kEvergreenUserKey, L"pv", L"119.0.1"},
      {kUser, kEvergreenUserKey, L"location", kUserFolder}},
     {},
     {library(kUserFolder, L"119.0.1")},
     installed(kUserFolder + L"\\119.0.1", L"119.0.1")},
    {"64-bit machine view when the 32-bit view has none",
     {{kMachine64, kEvergreenMachineKey, L"pv", L"118.0.1"},
      {kMachine64, kEvergreenMachineKey, L"location", kMachineFolder}},
     {},
     {library(kMachineFolder, L"118.0.1")},
     installed(kMachineFolder + L"\\118.0.1", L"118.0.1")},
    {"per machine before per user",
     {{kUser, kEvergreenUserKey, L"pv", L"121.0.1"},
      {kUser, kEvergreenUserKey, L"location", kUserFolder},
      {kMachine32, kEvergreenMachineKey, L"pv", L"120.0.1"},
      {kMachine32, kEvergreenMachineKey, L"location", kMachineFolder}},
     {},
     {library(kUserFolder, L"121.0.1"), library(kMachineFolder, L"120.0.1")},
     installed(kMachineFolder + L"\\120.0.1", L"120.0.1")},
    {"an empty machine version falls through to the user's",
     {{kMachine32, kEvergreenMachineKey, L"pv", L"0.0.0.0"},
      {kMachine32, kEvergreenMachineKey, L"location", kMachineFolder},
      {kUser, kEvergreenUserKey, L"pv", L"121.0.1"},
      {kUser, kEvergreenUserKey, L"location", kUserFolder}},
     {},
     {library(kUserFolder, L"121.0.1")},
     installed(kUserFolder + L"\\121.0.1", L"121.0.1")},
    {"the runtime before a preview channel",
     {{kMachine32, kCanaryMachineKey, L"pv", L"125.0.1"},
      {kMachine32, kCanaryMachineKey, L"location", kMachineFolder},
      {kUser, kEvergreenUserKey, L"pv", L"120.0.1"},
      {kUser, kEvergreenUserKey, L"location", kUserFolder}},
     {},
     {library(kMachineFolder, L"125.0.1"), library(kUserFolder, L"120.0.1")},
     installed(kUserFolder + L"\\120.0.1", L"120.0.1")},
    {"preference 1 from the environment searches the least stable first",
     {{kMachine32, kCanaryMachineKey, L"pv", L"125.0.1"},
      {kMachine32, kCanaryMachineKey, L"location", kMachineFolder},
      {kUser, kEvergreenUserKey, L"pv", L"120.0.1"},
      {kUser, kEvergreenUserKey, L"location", kUserFolder}},
     {{L"WEBVIEW2_RELEASE_CHANNEL_PREFERENCE", L"1"}},
     {library(kMachineFolder, L"125.0.1"), library(kUserFolder, L"120.0.1")},
     installed(kMachineFolder + L"\\125.0.1", L"125.0.1")},
    {"preference 1 from policy (a DWORD) searches the least stable first",
     {{kMachine32, kCanaryMachineKey, L"pv", L"125.0.1"},
      {kMachine32, kCanaryMachineKey, L"location", kMachineFolder},
      {kMachine32, kEvergreenMachineKey, L"pv", L"120.0.1"},
      {kMachine32, kEvergreenMachineKey, L"location", kMachineFolder},
      {kUser, kChannelPolicy, L"*", L"1"}},
     {},
     {library(kMachineFolder, L"125.0.1"), library(kMachineFolder, L"120.0.1")},
     installed(kMachineFolder + L"\\125.0.1", L"125.0.1")},
    {"preference 0 keeps the default order",
     {{kMachine32, kCanaryMachineKey, L"pv", L"125.0.1"},
      {kMachine32, kCanaryMachineKey, L"location", kMachineFolder},
      {kMachine32, kEvergreenMachineKey, L"pv", L"120.0.1"},
      {kMachine32, kEvergreenMachineKey, L"location", kMachineFolder}},
     {{L"WEBVIEW2_RELEASE_CHANNEL_PREFERENCE", L"0"}},
     {library(kMachineFolder, L"125.0.1"), library(kMachineFolder, L"120.0.1")},
     installed(kMachineFolder + L"\\120.0.1", L"120.0.1")},
    {"a browser folder from the environment wins over installed runtimes",
     {{kMachine32, kEvergreenMachineKey, L"pv", L"120.0.1"},
      {kMachine32, kEvergreenMachineKey, L"location", kMachineFolder}},
     {{L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", L"D:\\Runtime"}},
     {kGivenLibrary, library(kMachineFolder, L"120.0.1")},
     given(L"D:\\Runtime")},
    {"a browser folder without the runtime's library is no runtime, even with one installed",
     {{kMachine32, kEvergreenMachineKey, L"pv", L"120.0.1"},
      {kMachine32, kEvergreenMachineKey, L"location", kMachineFolder}},
     {{L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", L"D:\\Runtime"}},
     {library(kMachineFolder, L"120.0.1")},
     std::nullopt},
    {"a relative browser folder is relative to the program's folder",
     {},
     {{L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", L"runtime"}},
     {L"C:\\Apps\\Corvanta\\runtime\\EBWebView\\x64\\EmbeddedBrowserWebView.dll"},
     given(L"C:\\Apps\\Corvanta\\runtime")},
    {"a policy for this program before the policy for every program",
     {{kMachine64, kFolderPolicy, L"*", L"E:\\Other"},
      {kMachine64, kFolderPolicy, L"corvanta-erp.exe", L"D:\\Runtime"}},
     {},
     {kGivenLibrary, L"E:\\Other\\EBWebView\\x64\\EmbeddedBrowserWebView.dll"},
     given(L"D:\\Runtime")},
    {"the machine's policy before the user's",
     {{kUser, kFolderPolicy, L"corvanta-erp.exe", L"E:\\Other"},
      {kMachine64, kFolderPolicy, L"*", L"D:\\Runtime"}},
     {},
     {kGivenLibrary, L"E:\\Other\\EBWebView\\x64\\EmbeddedBrowserWebView.dll"},
     given(L"D:\\Runtime")},
    {"the environment before policies",
     {{kMachine64, kFolderPolicy, L"corvanta-erp.exe", L"E:\\Other"}},
     {{L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", L"D:\\Runtime"}},
     {kGivenLibrary, L"E:\\Other\\EBWebView\\x64\\EmbeddedBrowserWebView.dll"},
     given(L"D:\\Runtime")},
};

TEST(RuntimeProbe, FindsTheRuntimeTheLoaderWouldUse) {
  for (const ProbeCase& c : kCases) {
    TableSource source;
    for (const Value& v : c.values) source.add(v);
    source.variables = c.variables;
    source.files = c.files;
    auto found = find_runtime(source);
    ASSERT_EQ(found.has_value(), c.expected.has_value()) << c.name;
    if (!found) continue;
    EXPECT_EQ(found->kind, c.expected->kind) << c.name;
    EXPECT_EQ(found->browser_folder, c.expected->browser_folder) << c.name;
    EXPECT_EQ(found->version, c.expected->version) << c.name;
  }
}

TEST(RuntimeProbe, RuntimeLibraryIsTheX64EmbeddedBrowser) {
  EXPECT_EQ(embedded_browser_library(L"C:\\EdgeWebView\\Application\\120.0.1"),
            L"C:\\EdgeWebView\\Application\\120.0.1\\EBWebView\\x64\\EmbeddedBrowserWebView.dll");
  EXPECT_EQ(embedded_browser_library(L"D:\\Runtime\\"),
            L"D:\\Runtime\\EBWebView\\x64\\EmbeddedBrowserWebView.dll");
}

}  // namespace
}  // namespace skiff::win32::webview2
