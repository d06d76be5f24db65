#pragma once
// The runtime's environment for one web view, created asynchronously. The environment starts the
// browser process, the slowest step of a web view's creation, so the window starts it as soon as
// it knows its settings, before its native window exists: the browser process then starts while
// the window is created and shown.
#include <memory>
#include <string>

#include "skiff/core/address_rule.hpp"
#include "skiff/core/result.hpp"
#include "skiff/core/window.hpp"
#include "skiff/win32/webview2/completion.hpp"
#include "skiff/win32/webview2/interfaces.hpp"

namespace skiff::win32::webview2 {

class EnvironmentCreation {
 public:
  // Asks the installed runtime for an environment with the window's settings. The failure is the
  // step that failed with what the runtime or the system said.
  static Result<EnvironmentCreation> start(const WindowSpec& window_spec, const AddressRule& rule,
                                           const std::wstring& profile_folder);

  // Set once the runtime has answered; the thread's messages must be dispatched until then.
  const bool& finished() const { return done_->finished; }

  // The environment the runtime gave, once finished, or why there is none.
  Result<ComPtr<ICoreWebView2Environment>> environment() const;

 private:
  explicit EnvironmentCreation(std::shared_ptr<Completion<ICoreWebView2Environment>> done)
      : done_(std::move(done)) {}

  std::shared_ptr<Completion<ICoreWebView2Environment>> done_;
};

}  // namespace skiff::win32::webview2
