#pragma once
// The browser process's exit as the runtime documents it: ProcessFailed (browser process exited)
// and ICoreWebView2Environment5::BrowserProcessExited come in no guaranteed order, and the
// profile folder is free for a new browser only once the browser process has ended (reference
// pages of COREWEBVIEW2_PROCESS_FAILED_KIND and of BrowserProcessExited). A scripted browser exit
//   {"kind": "process_failed", "process_failed_kind": 0, "exit_event": "first" | "later"}
// raises BrowserProcessExited before ProcessFailed, or (the default) kExitAfterMs after it; an
// environment created before then fails, as its folder is still in use. With
// SKIFF_STANDIN_WITHOUT_ENVIRONMENT5 set the environment lacks the interface, as a runtime older
// than 1.0.992.28 does, and the folder is free kExitAfterMs after the exit all the same.
// SKIFF_STANDIN_REFUSE_CREATIONS ("2,3") lists environment creations (counted from 1) that fail.
#include <windows.h>

#include <nlohmann/json.hpp>

#include "skiff/win32/webview2/browser_exit.hpp"
#include "skiff/win32/webview2/com.hpp"

namespace standin {

using namespace skiff::win32::webview2;

inline constexpr unsigned kExitAfterMs = 300;

bool offers_browser_exit_event();
// An environment was made: the exit events go to its handlers from now on.
void environment_made();
void add_browser_exit_handler(ICoreWebView2Environment* environment,
                              ICoreWebView2BrowserProcessExitedEventHandler* handler);
// Before ProcessFailed of a browser exit: when the browser process ends.
void browser_exits(const nlohmann::json& event);
// How environment creation `number` (from 1) ends: S_OK, or why it fails.
HRESULT creation_outcome(int number);

}  // namespace standin
