#include "skiff/gtk/page_log.hpp"

#include <sys/utsname.h>

#include <string>

#include "skiff/core/log/address.hpp"
#include "skiff/core/log/log.hpp"
#include "skiff/core/log/navigation_failures.hpp"
#include "skiff/core/log/page_process_ends.hpp"

namespace skiff::gtk {

namespace {

constexpr const char* kFirstNavigationDone = "skiff-log-first-navigation-done";

bool take_first_navigation(WebKitWebView* webview) {
  if (g_object_get_data(G_OBJECT(webview), kFirstNavigationDone)) return false;
  g_object_set_data(G_OBJECT(webview), kFirstNavigationDone, GINT_TO_POINTER(1));
  return true;
}

std::string address_of(const char* uri) {
  return log::loggable_address(uri ? uri : "");
}

gboolean on_load_failed(WebKitWebView* webview, WebKitLoadEvent, gchar* failing_uri, GError* error,
                        gpointer) {
  const bool first = take_first_navigation(webview);
  std::string what = std::string(first ? "first navigation to " : "navigation to ") +
                     address_of(failing_uri) + " failed: " + (error ? error->message : "") + " (" +
                     (error ? g_quark_to_string(error->domain) : "") + " " +
                     std::to_string(error ? error->code : 0) + ")";
  const bool cancelled =
      error && g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED);
  log::navigation_failed(cancelled ? log::Level::info : log::Level::warn, what);
  return FALSE;
}

void on_load_changed(WebKitWebView* webview, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_FINISHED || !take_first_navigation(webview)) return;
  log::info("navigation",
            "first navigation to " + address_of(webkit_web_view_get_uri(webview)) + " loaded");
}

const char* termination_reason(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED:
      return "crashed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      return "exceeded its memory limit";
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
      return "was ended by the shell";
  }
  return "ended";
}

void on_web_process_terminated(WebKitWebView* webview, WebKitWebProcessTerminationReason reason,
                               gpointer) {
  log::page_process_ended(std::string("the page process ") + termination_reason(reason) +
                          " showing " + address_of(webkit_web_view_get_uri(webview)));
}

}  // namespace

void log_page_events(WebKitWebView* webview) {
  g_signal_connect(webview, "load-failed", G_CALLBACK(on_load_failed), nullptr);
  g_signal_connect(webview, "load-changed", G_CALLBACK(on_load_changed), nullptr);
  g_signal_connect(webview, "web-process-terminated", G_CALLBACK(on_web_process_terminated),
                   nullptr);
}

void log_platform() {
  utsname system{};
  if (uname(&system) == 0) {
    log::info("start", std::string("os ") + system.sysname + " " + system.release + " (" +
                           system.version + ") " + system.machine);
  }
  log::info("start", "runtime WebKitGTK " + std::to_string(webkit_get_major_version()) + "." +
                         std::to_string(webkit_get_minor_version()) + "." +
                         std::to_string(webkit_get_micro_version()) + ", GTK " +
                         std::to_string(gtk_get_major_version()) + "." +
                         std::to_string(gtk_get_minor_version()) + "." +
                         std::to_string(gtk_get_micro_version()));
}

}  // namespace skiff::gtk
