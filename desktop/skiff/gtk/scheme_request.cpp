#include "skiff/gtk/scheme_request.hpp"

#include <libsoup/soup.h>

#include <memory>

#include "skiff/core/platform/glib/owned.hpp"

namespace skiff::gtk {

namespace {

Headers read_headers(SoupMessageHeaders* soup_headers) {
  Headers headers;
  if (!soup_headers) return headers;
  soup_message_headers_foreach(
      soup_headers,
      [](const char* name, const char* value, gpointer data) {
        static_cast<Headers*>(data)->push_back({name, value});
      },
      &headers);
  return headers;
}

}  // namespace

void finish_scheme_request(WebKitURISchemeRequest* request, const HttpResponse& response) {
  GBytesRef bytes(g_bytes_new(response.body.data(), response.body.size()));
  auto stream = adopt(g_memory_input_stream_new_from_bytes(bytes.get()));

  auto scheme_response =
      adopt(webkit_uri_scheme_response_new(stream.get(), gint64(response.body.size())));
  webkit_uri_scheme_response_set_status(scheme_response.get(), guint(response.status),
                                        soup_status_get_phrase(guint(response.status)));
  // The engine takes the type only from here: a Content-Type given among the headers alone
  // makes the load fail.
  if (auto type = find_header(response.headers, "Content-Type")) {
    webkit_uri_scheme_response_set_content_type(scheme_response.get(), std::string(*type).c_str());
  }
  // The response takes the headers over.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& header : response.headers) {
    soup_message_headers_append(headers, header.name.c_str(), header.value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(scheme_response.get(), headers);
  webkit_uri_scheme_request_finish_with_response(request, scheme_response.get());
}

HttpRequest read_scheme_request(WebKitURISchemeRequest* request) {
  HttpRequest result;
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  result.method = method ? method : "GET";
  result.url = webkit_uri_scheme_request_get_uri(request);
  result.headers = read_headers(webkit_uri_scheme_request_get_http_headers(request));
  return result;
}

// The engine hands the body over as an in-memory stream, without its length (no Content-Length,
// not seekable): reading it does not block, and stops once it passes the limit.
std::optional<std::vector<std::uint8_t>> read_scheme_body(WebKitURISchemeRequest* request,
                                                          std::size_t max_bytes) {
  std::vector<std::uint8_t> body;
  auto stream = adopt(webkit_uri_scheme_request_get_http_body(request));
  if (!stream) return body;
  std::uint8_t chunk[16384];
  for (;;) {
    gssize n = g_input_stream_read(stream.get(), chunk, sizeof chunk, nullptr, nullptr);
    if (n <= 0) break;
    if (std::size_t(n) > max_bytes - body.size()) return std::nullopt;
    body.insert(body.end(), chunk, chunk + n);
  }
  return body;
}

std::function<void(HttpResponse)> scheme_responder(WebKitURISchemeRequest* request) {
  using Held = GObjectRef<WebKitURISchemeRequest>;
  // Copies of the reply path are let go on worker threads, but the engine's request may be
  // released on the window thread only: the last copy hands it back to the main context.
  std::shared_ptr<Held> pending(new Held(retain(request)), [](Held* held) {
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          delete static_cast<Held*>(data);
          return G_SOURCE_REMOVE;
        },
        held, nullptr);
  });
  return [pending](HttpResponse response) {
    if (!*pending) return;  // answered already
    finish_scheme_request(pending->get(), response);
    pending->reset();
  };
}

}  // namespace skiff::gtk
