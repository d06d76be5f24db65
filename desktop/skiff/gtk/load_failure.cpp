#include "skiff/gtk/load_failure.hpp"

#include <chrono>

#include "skiff/gtk/document_url.hpp"

namespace skiff::gtk {

namespace {

struct Recovery {
  Runtime& runtime;
  std::string window;
};

ConnectionRecovery* recovery_of(gpointer data) {
  auto* self = static_cast<Recovery*>(data);
  return self->runtime.connection_recovery(self->window);
}

void show_connection_page(WebKitWebView* webview, ConnectionRecovery& recovery) {
  webkit_web_view_load_uri(webview, recovery.connection_page().serialize().c_str());
}

// True stops the engine's own error page.
bool failed(WebKitWebView* webview, const char* failing_uri, FailureKind kind, gpointer data) {
  auto* recovery = recovery_of(data);
  auto address = Url::parse(failing_uri ? failing_uri : "");
  if (!recovery || !address) return false;
  if (recovery->navigation_failed(*address, kind)) show_connection_page(webview, *recovery);
  return true;
}

gboolean on_load_failed(WebKitWebView* webview, WebKitLoadEvent, gchar* failing_uri, GError* error,
                        gpointer data) {
  auto kind = failure_kind_of_glib_error(g_quark_to_string(error->domain), error->code);
  return kind && failed(webview, failing_uri, *kind, data);
}

// A certificate failure is never continued: the connection page says it is not secure.
gboolean on_tls_failure(WebKitWebView* webview, gchar* failing_uri, GTlsCertificate*,
                        GTlsCertificateFlags, gpointer data) {
  return failed(webview, failing_uri, FailureKind::certificate, data);
}

void on_load_changed(WebKitWebView* webview, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  auto* recovery = recovery_of(data);
  auto address = document_url(webview);
  if (recovery && address) recovery->page_committed(*address);
}

void on_process_terminated(WebKitWebView* webview, WebKitWebProcessTerminationReason reason,
                           gpointer data) {
  // The shell's own termination (the window closing) is no crash.
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  auto* recovery = recovery_of(data);
  auto current = document_url(webview);
  if (!recovery || !current) return;
  switch (recovery->page_process_ended(*current, std::chrono::steady_clock::now())) {
    case ConnectionRecovery::CrashAnswer::reload:
      webkit_web_view_load_uri(webview, current->serialize().c_str());
      break;
    case ConnectionRecovery::CrashAnswer::show_connection_page:
      show_connection_page(webview, *recovery);
      break;
    case ConnectionRecovery::CrashAnswer::leave:
      break;
  }
}

void free_recovery(gpointer data) {
  delete static_cast<Recovery*>(data);
}

}  // namespace

void recover_connection(WebKitWebView* webview, Runtime& runtime, const std::string& window) {
  if (!runtime.connection_recovery(window)) return;
  auto* recovery = new Recovery{runtime, window};
  g_object_set_data_full(G_OBJECT(webview), "skiff-connection-recovery", recovery, free_recovery);
  g_signal_connect(webview, "load-failed", G_CALLBACK(on_load_failed), recovery);
  g_signal_connect(webview, "load-failed-with-tls-errors", G_CALLBACK(on_tls_failure), recovery);
  g_signal_connect(webview, "load-changed", G_CALLBACK(on_load_changed), recovery);
  g_signal_connect(webview, "web-process-terminated", G_CALLBACK(on_process_terminated), recovery);
}

}  // namespace skiff::gtk
