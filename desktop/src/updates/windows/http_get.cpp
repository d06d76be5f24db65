#include "updates/windows/http_get.hpp"

#include <windows.h>
// winhttp.h needs the declarations of windows.h first.
#include <winhttp.h>

#include <vector>

#include "authenticode/system_library.hpp"
#include "skiff/core/platform/windows/text.hpp"

namespace corvanta::updates::windows {

namespace {

using authenticode::load_system_function;

struct WinHttp {
  decltype(&WinHttpOpen) open;
  decltype(&WinHttpConnect) connect;
  decltype(&WinHttpOpenRequest) open_request;
  decltype(&WinHttpSendRequest) send_request;
  decltype(&WinHttpReceiveResponse) receive_response;
  decltype(&WinHttpQueryHeaders) query_headers;
  decltype(&WinHttpReadData) read_data;
  decltype(&WinHttpCloseHandle) close;
  decltype(&WinHttpGetIEProxyConfigForCurrentUser) proxy_config;
  decltype(&WinHttpSetTimeouts) set_timeouts;
  decltype(&WinHttpSetOption) set_option;
};

const WinHttp* winhttp() {
  static const WinHttp* loaded = []() -> const WinHttp* {
    static WinHttp functions{};
    const wchar_t* name = L"winhttp.dll";
    bool ok = load_system_function(name, "WinHttpOpen", functions.open) &&
              load_system_function(name, "WinHttpConnect", functions.connect) &&
              load_system_function(name, "WinHttpOpenRequest", functions.open_request) &&
              load_system_function(name, "WinHttpSendRequest", functions.send_request) &&
              load_system_function(name, "WinHttpReceiveResponse", functions.receive_response) &&
              load_system_function(name, "WinHttpQueryHeaders", functions.query_headers) &&
              load_system_function(name, "WinHttpReadData", functions.read_data) &&
              load_system_function(name, "WinHttpCloseHandle", functions.close) &&
              load_system_function(name, "WinHttpGetIEProxyConfigForCurrentUser",
                                   functions.proxy_config) &&
              load_system_function(name, "WinHttpSetTimeouts", functions.set_timeouts) &&
              load_system_function(name, "WinHttpSetOption", functions.set_option);
    return ok ? &functions : nullptr;
  }();
  return loaded;
}

class Handle {
 public:
  Handle(const WinHttp& api, HINTERNET handle) : api_(api), handle_(handle) {}
  ~Handle() {
    if (handle_) api_.close(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HINTERNET get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

 private:
  const WinHttp& api_;
  HINTERNET handle_;
};

std::string failed(std::string_view step) {
  return std::string(step) + " failed (error " + std::to_string(GetLastError()) + ")";
}

// The session: the system's automatic proxy where WinHTTP has it (Windows 8.1 on), else the
// user's proxy settings as Internet Options hold them.
HINTERNET open_session(const WinHttp& api) {
  constexpr wchar_t kAgent[] = L"Corvanta ERP updates";
  if (HINTERNET session = api.open(kAgent, WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY,
                                   WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0))
    return session;
  WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config{};
  HINTERNET session = nullptr;
  if (api.proxy_config(&config) && config.lpszProxy) {
    session =
        api.open(kAgent, WINHTTP_ACCESS_TYPE_NAMED_PROXY, config.lpszProxy,
                 config.lpszProxyBypass ? config.lpszProxyBypass : WINHTTP_NO_PROXY_BYPASS, 0);
  } else {
    session = api.open(kAgent, WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                       WINHTTP_NO_PROXY_BYPASS, 0);
  }
  for (LPWSTR text : {config.lpszAutoConfigUrl, config.lpszProxy, config.lpszProxyBypass})
    if (text) GlobalFree(text);
  return session;
}

}  // namespace

skiff::Result<HttpAnswer> http_get(const skiff::Url& address, std::uint64_t offset,
                                   const BodySink& sink) {
  const WinHttp* api = winhttp();
  if (!api) return skiff::Failure{failed("loading winhttp.dll")};
  Handle session(*api, open_session(*api));
  if (!session) return skiff::Failure{failed("WinHttpOpen")};
  // A stalled server ends the attempt; the next interval tries again.
  api->set_timeouts(session.get(), 30000, 30000, 30000, 60000);
  auto port = address.port_or_default().value_or(443);
  Handle connection(*api,
                    api->connect(session.get(), skiff::to_wide(address.host()).c_str(), port, 0));
  if (!connection) return skiff::Failure{failed("WinHttpConnect")};
  std::string target = address.path() + (address.query() ? "?" + *address.query() : "");
  Handle request(*api, api->open_request(connection.get(), L"GET", skiff::to_wide(target).c_str(),
                                         nullptr, WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                         address.scheme() == "https" ? WINHTTP_FLAG_SECURE : 0));
  if (!request) return skiff::Failure{failed("WinHttpOpenRequest")};
  // A redirect is an answer like any other: the feed's host serves the feed and the installer.
  DWORD never = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
  if (!api->set_option(request.get(), WINHTTP_OPTION_REDIRECT_POLICY, &never, sizeof never))
    return skiff::Failure{failed("turning redirects off")};
  std::wstring range = offset ? L"Range: bytes=" + std::to_wstring(offset) + L"-" : L"";
  if (!api->send_request(request.get(),
                         range.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : range.c_str(),
                         range.empty() ? 0 : DWORD(-1L), WINHTTP_NO_REQUEST_DATA, 0, 0, 0))
    return skiff::Failure{failed("sending the request")};
  if (!api->receive_response(request.get(), nullptr))
    return skiff::Failure{failed("receiving the answer")};
  DWORD status = 0;
  DWORD size = sizeof status;
  if (!api->query_headers(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                          WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
    return skiff::Failure{failed("reading the status")};
  HttpAnswer answer{status, status == 206};
  if (status != 200 && status != 206) return answer;
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    DWORD read = 0;
    if (!api->read_data(request.get(), buffer.data(), DWORD(buffer.size()), &read))
      return skiff::Failure{failed("reading the body")};
    if (read == 0) return answer;
    if (!sink(answer, std::span<const char>(buffer.data(), read))) return answer;
  }
}

}  // namespace corvanta::updates::windows
