#pragma once
// The stand-in's environment, controller, web view and settings.
#include "skiff/win32/webview2/interfaces.hpp"

namespace standin {

using namespace skiff::win32::webview2;

ICoreWebView2Environment* make_environment();

}  // namespace standin
