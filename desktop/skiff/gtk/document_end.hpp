#pragma once
// Tells the shell when the web view's document ends: at the commit of the next document
// (navigation, reload) and when the web view is destroyed (a page's window.close()).
#include <webkit2/webkit2.h>

#include <string>

#include "skiff/core/runtime.hpp"

namespace skiff::gtk {

void report_document_ends(WebKitWebView* webview, Runtime& runtime, std::string webview_label);

}  // namespace skiff::gtk
