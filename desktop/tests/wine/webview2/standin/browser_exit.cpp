#include "browser_exit.hpp"

#include <string>
#include <vector>

#include "record.hpp"
#include "scheduler.hpp"

namespace standin {

namespace {

struct Exits {
  ComPtr<ICoreWebView2Environment> environment;
  std::vector<ComPtr<ICoreWebView2BrowserProcessExitedEventHandler>> handlers;
  bool browser_ending = false;  // the browser has exited, its processes have not all ended
};

Exits& exits() {
  static Exits state;
  return state;
}

std::string variable(const wchar_t* name) {
  wchar_t text[128];
  DWORD length = GetEnvironmentVariableW(name, text, 128);
  if (!length || length >= 128) return {};
  return std::string(text, text + length);
}

void browser_ended() {
  Exits& state = exits();
  state.browser_ending = false;
  record({{"event", "browser_process_exited"}, {"heard", !state.handlers.empty()}});
  auto handlers = std::exchange(state.handlers, {});
  auto environment = std::exchange(state.environment, nullptr);
  for (const auto& handler : handlers) handler->Invoke(environment.get(), nullptr);
}

}  // namespace

bool offers_browser_exit_event() {
  return variable(L"SKIFF_STANDIN_WITHOUT_ENVIRONMENT5").empty();
}

void environment_made() {
  exits().handlers.clear();
  exits().environment = nullptr;
}

void add_browser_exit_handler(ICoreWebView2Environment* environment,
                              ICoreWebView2BrowserProcessExitedEventHandler* handler) {
  record({{"call", "add_BrowserProcessExited"}});
  exits().environment = ComPtr<ICoreWebView2Environment>::share(environment);
  exits().handlers.push_back(ComPtr<ICoreWebView2BrowserProcessExitedEventHandler>::share(handler));
}

void browser_exits(const nlohmann::json& event) {
  exits().browser_ending = true;
  if (event.value("exit_event", "later") == "first") {
    browser_ended();
  } else {
    after(kExitAfterMs, browser_ended);
  }
}

HRESULT creation_outcome(int number) {
  if (exits().browser_ending) {
    record({{"event", "profile_folder_in_use"}});
    return HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION);
  }
  const std::string refused = "," + variable(L"SKIFF_STANDIN_REFUSE_CREATIONS") + ",";
  if (refused.find("," + std::to_string(number) + ",") != std::string::npos) {
    record({{"event", "creation_refused"}, {"creation", number}});
    return E_FAIL;
  }
  return S_OK;
}

}  // namespace standin
