// The bare engine: one GTK window (1440x900) with one WebKit web view showing the address given
// on the command line, and nothing of the shell. The end-to-end benchmarks run it beside the
// client to show what the engine costs by itself. For the bridge benchmarks it also has the
// engine's raw transports, each answered as cheaply as the engine allows:
//   bare://localhost/<file>   files of the folders given with --serve
//   rawipc://localhost/...    every POST answered with "null" (its body read in full)
//   messageHandlers.bareReply a script message answered through the engine's reply promise
//   messageHandlers.bareEval  a script message {"id":N,...} answered by running
//                             window.__bareReply(N) in the page
//
// Usage: bare-engine [--serve <folder>]... <address>
// Without arguments, the address comes from BARE_ENGINE_ADDRESS and the folders from
// BARE_ENGINE_SERVE (separated by ":"), for launchers that cannot pass arguments.
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::vector<std::string> g_served_folders;

std::string_view type_for(std::string_view path) {
  struct Rule {
    std::string_view extension;
    std::string_view type;
  };
  constexpr Rule kRules[] = {{".html", "text/html"},
                             {".js", "text/javascript"},
                             {".css", "text/css"},
                             {".svg", "image/svg+xml"},
                             {".json", "application/json"}};
  for (const auto& rule : kRules) {
    if (path.ends_with(rule.extension)) return rule.type;
  }
  return "application/octet-stream";
}

void finish(WebKitURISchemeRequest* request, int status, std::string_view type, GBytes* body) {
  GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, gint64(g_bytes_get_size(body)));
  webkit_uri_scheme_response_set_status(response, guint(status), nullptr);
  webkit_uri_scheme_response_set_content_type(response, std::string(type).c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
  soup_message_headers_append(headers, "Access-Control-Allow-Headers", "*");
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

void serve_file(WebKitURISchemeRequest* request, gpointer) {
  std::string path = webkit_uri_scheme_request_get_path(request);
  if (path.empty() || path == "/") path = "/index.html";
  if (path.find("..") == std::string::npos) {
    for (const auto& folder : g_served_folders) {
      gchar* contents = nullptr;
      gsize length = 0;
      if (g_file_get_contents((folder + path).c_str(), &contents, &length, nullptr)) {
        GBytes* body = g_bytes_new_take(contents, length);
        finish(request, 200, type_for(path), body);
        g_bytes_unref(body);
        return;
      }
    }
  }
  GBytes* body = g_bytes_new_static("not found", 9);
  finish(request, 404, "text/plain", body);
  g_bytes_unref(body);
}

void answer_raw_call(WebKitURISchemeRequest* request, gpointer) {
  if (GInputStream* stream = webkit_uri_scheme_request_get_http_body(request)) {
    std::vector<std::uint8_t> body;
    std::uint8_t chunk[65536];
    for (gssize n; (n = g_input_stream_read(stream, chunk, sizeof chunk, nullptr, nullptr)) > 0;)
      body.insert(body.end(), chunk, chunk + n);
    g_object_unref(stream);
  }
  static const char kNull[] = "null";
  GBytes* reply = g_bytes_new_static(kNull, 4);
  finish(request, 200, "application/json", reply);
  g_bytes_unref(reply);
}

// Answers with the length of the message's text.
gboolean reply_to_message(WebKitUserContentManager*, JSCValue* message,
                          WebKitScriptMessageReply* reply, gpointer) {
  gchar* text = jsc_value_to_string(message);
  JSCValue* length = jsc_value_new_number(jsc_value_get_context(message), double(strlen(text)));
  g_free(text);
  webkit_script_message_reply_return_value(reply, length);
  g_object_unref(length);
  return TRUE;
}

// The message starts with {"id":N; the page's callback N is run with no value.
void answer_by_script(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  gchar* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
  std::string_view message(text);
  constexpr std::string_view kIdField = "{\"id\":";
  std::string id = "0";
  if (message.starts_with(kIdField)) {
    message.remove_prefix(kIdField.size());
    id = std::string(message.substr(0, message.find_first_not_of("0123456789")));
  }
  g_free(text);
  const std::string script = "window.__bareReply(" + id + ")";
  webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(data), script.c_str(), gssize(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

void register_scheme(WebKitWebContext* context, const char* name,
                     WebKitURISchemeRequestCallback handler) {
  webkit_web_context_register_uri_scheme(context, name, handler, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, name);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, name);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  const char* address = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--serve") == 0 && i + 1 < argc) {
      g_served_folders.emplace_back(argv[++i]);
    } else {
      address = argv[i];
    }
  }
  if (argc == 1) {
    address = g_getenv("BARE_ENGINE_ADDRESS");
    if (const char* folders = g_getenv("BARE_ENGINE_SERVE")) {
      gchar** list = g_strsplit(folders, ":", -1);
      for (gchar** folder = list; *folder; ++folder) g_served_folders.emplace_back(*folder);
      g_strfreev(list);
    }
  }
  if (!address) {
    std::fprintf(stderr, "usage: bare-engine [--serve <folder>]... <address>\n");
    return 2;
  }

  WebKitWebContext* context = webkit_web_context_get_default();
  register_scheme(context, "bare", serve_file);
  register_scheme(context, "rawipc", answer_raw_call);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  GtkWidget* webview = webkit_web_view_new_with_user_content_manager(content);
  g_signal_connect(content, "script-message-with-reply-received::bareReply",
                   G_CALLBACK(reply_to_message), nullptr);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "bareReply",
                                                                         nullptr);
  g_signal_connect(content, "script-message-received::bareEval", G_CALLBACK(answer_by_script),
                   webview);
  webkit_user_content_manager_register_script_message_handler(content, "bareEval");
  g_object_unref(content);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Bare engine");
  gtk_window_set_default_size(GTK_WINDOW(window), 1440, 900);
  gtk_container_add(GTK_CONTAINER(window), webview);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  // Shown first, then navigated: the client's order, so that their start-ups compare.
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(webview), address);
  gtk_main();
  return 0;
}
