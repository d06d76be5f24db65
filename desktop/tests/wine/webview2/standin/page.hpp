#pragma once
// The stand-in's page: what the host registered with the web view, and the scripted events the
// page produces once the web view has navigated.
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "request_filters.hpp"
#include "skiff/win32/webview2/com.hpp"
#include "skiff/win32/webview2/interfaces.hpp"

namespace standin {

using namespace skiff::win32::webview2;

struct Page {
  ICoreWebView2* webview = nullptr;  // the sender of every event (owns this page)
  ComPtr<ICoreWebView2NavigationStartingEventHandler> navigation_starting;
  // The events more than one part of the host listens to: every handler, in the order added.
  std::vector<ComPtr<ICoreWebView2ContentLoadingEventHandler>> content_loading;
  ComPtr<ICoreWebView2WebMessageReceivedEventHandler> message_received;
  ComPtr<ICoreWebView2NewWindowRequestedEventHandler> new_window_requested;
  ComPtr<ICoreWebView2WindowCloseRequestedEventHandler> close_requested;
  ComPtr<ICoreWebView2WebResourceRequestedEventHandler> resource_requested;
  std::vector<ComPtr<IUnknown>> navigation_completed;
  std::vector<ComPtr<IUnknown>> process_failed;
  std::string uri;              // the address of the last navigation, the web view's Source
  UINT64 navigation_id = 0;     // the last navigation's, as its events carry it
  bool browser_exited = false;  // a played browser process exit took the web view with it
  // While the page hangs it runs no script: ExecuteScript completes once it responds again.
  bool hung = false;
  std::vector<ComPtr<ICoreWebView2ExecuteScriptCompletedHandler>> held_scripts;
  std::vector<RequestFilter> filters;
  std::vector<std::string> scripts;
  bool closed = false;
  int memory_target = 0;  // COREWEBVIEW2_MEMORY_USAGE_TARGET_LEVEL, as the host last set it
  // The DevTools protocol's events the host listens to, and how the page answers each close.
  std::map<std::string, std::vector<ComPtr<ICoreWebView2DevToolsProtocolEventReceivedEventHandler>>>
      devtools_events;
  bool page_domain_enabled = false;
  bool dialog_waits_for_protocol = false;  // a question no browser handler shows
  std::deque<std::string> close_answers;
};

// Navigates: NavigationStarting, then, unless the host cancelled it, ContentLoading (the new
// document) and each event of the script for this navigation, one per dispatched message, each
// posted once the one before has run. A "navigation" event of the script is a page's own
// navigation: NavigationStarting, recorded with whether the host cancelled it; a "load" event is
// one that goes through: NavigationStarting, then (unless cancelled) a new document at its "uri"
// (ContentLoading) and NavigationCompleted. At a "checkpoint" event the page waits until another
// process tells it to go on (see scheduler.hpp).
void navigate(std::shared_ptr<Page> page, std::string uri);

// The events the page plays: the one set by the test, else the file named by
// SKIFF_STANDIN_SCRIPT. A list is played after the first navigation; an object maps addresses
// to the events played after each navigation to that address, where an event with "visit": n
// plays on the n-th navigation there only. "{invoke_key}" in a header value or a message stands
// for the invoke key that the page finds in the registered bridge script, as a page's own code
// would.
void set_script(nlohmann::json script);
bool script_played();

}  // namespace standin
