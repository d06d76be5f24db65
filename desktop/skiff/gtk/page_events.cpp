#include "skiff/gtk/page_events.hpp"

#include <string>
#include <utility>

#include "skiff/core/page_events.hpp"
#include "skiff/gtk/client_certificates.hpp"
#include "skiff/gtk/document_url.hpp"
#include "skiff/gtk/failure_kind.hpp"
#include "skiff/gtk/hang_question.hpp"

namespace skiff::gtk {

namespace {

struct Stream {
  PageEvents events;
  WebKitWebView* webview;
  HangQuestion question;
  guint responsiveness_check = 0;  // the timeout of the stream's check_in, while one is set
  // The engine ends a failed load with load-changed FINISHED too: that is no loaded page.
  bool load_failed = false;
  // A certificate failure the shell did not take comes again as load-failed: it is in the
  // stream already.
  bool certificate_failure_pending = false;
};

std::string text_or_empty(const char* text) {
  return text ? text : "";
}

bool obey(WebKitWebView* webview, const PageReaction& reaction);

Stream& stream_of(WebKitWebView* webview) {
  return *static_cast<Stream*>(g_object_get_data(G_OBJECT(webview), "skiff-page-events"));
}

gboolean on_responsiveness_check(gpointer data) {
  auto* stream = static_cast<Stream*>(data);
  stream->responsiveness_check = 0;
  obey(stream->webview, stream->events.handle(ResponsivenessCheck{}));
  return G_SOURCE_REMOVE;
}

void show_hang_question(WebKitWebView* webview, Stream& stream) {
  auto* parent = GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(webview)));
  stream.question.ask(parent, stream.events.hang_question(), [webview](bool reload) {
    obey(webview, stream_of(webview).events.handle(HangAnswered{reload, document_url(webview)}));
  });
}

// Obeys the stream's answer; true when the shell took the failure (no engine error page).
bool obey(WebKitWebView* webview, const PageReaction& reaction) {
  Stream& stream = stream_of(webview);
  if (stream.responsiveness_check) g_source_remove(std::exchange(stream.responsiveness_check, 0));
  if (reaction.check_in) {
    stream.responsiveness_check =
        g_timeout_add(guint(reaction.check_in->count()), on_responsiveness_check, &stream);
  }
  if (reaction.question == PageResponsiveness::Question::ask) show_hang_question(webview, stream);
  if (reaction.question == PageResponsiveness::Question::close) stream.question.close();
  // The hung process would hold the new load back: it is ended first.
  if (reaction.end_page_process) webkit_web_view_terminate_web_process(webview);
  if (reaction.load) webkit_web_view_load_uri(webview, reaction.load->serialize().c_str());
  return reaction.failure_taken;
}

void on_load_changed(WebKitWebView* webview, WebKitLoadEvent event, gpointer data) {
  auto* stream = static_cast<Stream*>(data);
  if (event == WEBKIT_LOAD_STARTED) {
    stream->load_failed = false;
    navigation_started(webview);
  } else if (event == WEBKIT_LOAD_COMMITTED) {
    document_committed(webview);
    obey(webview,
         stream->events.handle(DocumentCommitted{text_or_empty(webkit_web_view_get_uri(webview))}));
  } else if (event == WEBKIT_LOAD_FINISHED) {
    navigation_ended(webview);
    if (std::exchange(stream->load_failed, false)) return;
    obey(webview,
         stream->events.handle(LoadFinished{text_or_empty(webkit_web_view_get_uri(webview))}));
  }
}

gboolean on_load_failed(WebKitWebView* webview, WebKitLoadEvent, gchar* failing_uri, GError* error,
                        gpointer data) {
  auto* stream = static_cast<Stream*>(data);
  stream->load_failed = true;
  navigation_ended(webview);
  if (std::exchange(stream->certificate_failure_pending, false)) return FALSE;
  const std::string domain = error ? g_quark_to_string(error->domain) : "";
  const int code = error ? error->code : 0;
  auto kind = failure_kind_of_glib_error(domain, code);
  // The server's refusal of the certificate answer comes as a TLS failure of any code.
  if (domain == "g-tls-error-quark" &&
      certificate_answer_refused(webview, text_or_empty(failing_uri)))
    kind = FailureKind::certificate_required;
  LoadFailed failed{
      text_or_empty(failing_uri),
      kind,
      error && g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED),
      text_or_empty(error ? error->message : nullptr) + " (" + domain + " " + std::to_string(code) +
          ")",
  };
  return obey(webview, stream->events.handle(failed));
}

// A certificate failure is never continued: the connection page says it is not secure.
gboolean on_tls_failure(WebKitWebView* webview, gchar* failing_uri, GTlsCertificate*,
                        GTlsCertificateFlags flags, gpointer data) {
  auto* stream = static_cast<Stream*>(data);
  stream->load_failed = true;
  LoadFailed failed{
      text_or_empty(failing_uri), FailureKind::certificate, false,
      "the server's certificate is not trusted (TLS errors " + std::to_string(int(flags)) + ")"};
  const bool taken = obey(webview, stream->events.handle(failed));
  stream->certificate_failure_pending = !taken;
  return taken;
}

ProcessEnd process_end_of(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED:
      return ProcessEnd::page_crashed;
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      return ProcessEnd::page_out_of_memory;
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
      return ProcessEnd::ended_by_shell;
  }
  return ProcessEnd::other;
}

const char* termination_text(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED:
      return "the page process crashed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      return "the page process exceeded its memory limit";
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
      return "the page process was ended by the shell";
  }
  return "the page process ended";
}

void on_process_terminated(WebKitWebView* webview, WebKitWebProcessTerminationReason reason,
                           gpointer data) {
  auto* stream = static_cast<Stream*>(data);
  obey(webview, stream->events.handle(PageProcessEnded{
                    process_end_of(reason), termination_text(reason),
                    text_or_empty(webkit_web_view_get_uri(webview)), document_url(webview)}));
}

// The engine says whether the page's process answers; a hang it says once.
void on_responsiveness_changed(WebKitWebView* webview, GParamSpec*, gpointer data) {
  auto* stream = static_cast<Stream*>(data);
  if (webkit_web_view_get_is_web_process_responsive(webview)) {
    obey(webview, stream->events.handle(PageResponsive{}));
    return;
  }
  obey(webview, stream->events.handle(PageProcessEnded{
                    ProcessEnd::page_unresponsive, "the page process does not respond",
                    text_or_empty(webkit_web_view_get_uri(webview)), document_url(webview)}));
}

// A click or a key in the page: its process ends are counted afresh.
gboolean on_user_input(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<Stream*>(data)->events.handle(UserActed{});
  return FALSE;
}

void on_address_changed(WebKitWebView* webview, GParamSpec*, gpointer) {
  address_changed(webview);
}

void on_destroyed(GtkWidget*, gpointer data) {
  auto* stream = static_cast<Stream*>(data);
  if (stream->responsiveness_check) g_source_remove(std::exchange(stream->responsiveness_check, 0));
  stream->question.close();
  stream->events.handle(WebviewClosed{});
}

}  // namespace

void report_page_events(WebKitWebView* webview, Runtime& runtime, const WebviewLabel& label) {
  auto* stream = new Stream{PageEvents(runtime, label), webview};
  g_object_set_data_full(G_OBJECT(webview), "skiff-page-events", stream,
                         [](gpointer data) { delete static_cast<Stream*>(data); });
  g_signal_connect(webview, "load-changed", G_CALLBACK(on_load_changed), stream);
  g_signal_connect(webview, "load-failed", G_CALLBACK(on_load_failed), stream);
  g_signal_connect(webview, "load-failed-with-tls-errors", G_CALLBACK(on_tls_failure), stream);
  g_signal_connect(webview, "web-process-terminated", G_CALLBACK(on_process_terminated), stream);
  g_signal_connect(webview, "notify::is-web-process-responsive",
                   G_CALLBACK(on_responsiveness_changed), stream);
  g_signal_connect(webview, "button-press-event", G_CALLBACK(on_user_input), stream);
  g_signal_connect(webview, "key-press-event", G_CALLBACK(on_user_input), stream);
  g_signal_connect(webview, "notify::uri", G_CALLBACK(on_address_changed), nullptr);
  g_signal_connect(webview, "destroy", G_CALLBACK(on_destroyed), stream);
}

}  // namespace skiff::gtk
