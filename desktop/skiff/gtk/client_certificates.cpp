#include "skiff/gtk/client_certificates.hpp"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "skiff/core/log/log.hpp"
#include "skiff/core/platform/glib/owned.hpp"
#include "skiff/core/url.hpp"
#include "skiff/gtk/certificate_choice.hpp"
#include "skiff/gtk/token_certificates.hpp"

namespace skiff::gtk {

namespace {

constexpr const char* kChosenKey = "skiff-chosen-certificates";
constexpr const char* kLoadKey = "skiff-certificate-requests";

using Request = GObjectRef<WebKitAuthenticationRequest>;

// The certificate chosen for each host, for the life of the process.
using Chosen = std::map<std::string, GObjectRef<GTlsCertificate>>;

// What the web view's current top-level load answered, by host.
struct LoadAnswers {
  std::set<std::string> asked;
  std::set<std::string> declined;
  // The question open for a host, and the requests that wait for its answer.
  struct Question {
    std::vector<Request> requests;
    GtkWidget* dialog = nullptr;
  };
  std::map<std::string, Question> open;
};

Chosen& chosen_of(WebKitWebView* webview) {
  GObject* context = G_OBJECT(webkit_web_view_get_context(webview));
  auto* chosen = static_cast<Chosen*>(g_object_get_data(context, kChosenKey));
  if (!chosen) {
    chosen = new Chosen;
    g_object_set_data_full(context, kChosenKey, chosen,
                           [](gpointer data) { delete static_cast<Chosen*>(data); });
  }
  return *chosen;
}

std::shared_ptr<LoadAnswers> load_answers_of(WebKitWebView* webview) {
  return *static_cast<std::shared_ptr<LoadAnswers>*>(
      g_object_get_data(G_OBJECT(webview), kLoadKey));
}

void authenticate(WebKitAuthenticationRequest* request, GTlsCertificate* certificate) {
  if (!certificate) {
    webkit_authentication_request_authenticate(request, nullptr);
    return;
  }
  // The engine keeps nothing: a certificate the server refused is not offered again by itself.
  WebKitCredential* credential =
      webkit_credential_new_for_certificate(certificate, WEBKIT_CREDENTIAL_PERSISTENCE_NONE);
  webkit_authentication_request_authenticate(request, credential);
  webkit_credential_free(credential);
}

// The common name of a distinguished name ("CN=Erika Mustermann,O=Corvanta"), else all of it.
std::string common_name(const std::string& distinguished) {
  for (std::size_t at = 0; at < distinguished.size();) {
    std::size_t end = at;
    while (end < distinguished.size() && distinguished[end] != ',')
      end += distinguished[end] == '\\' ? 2 : 1;
    if (distinguished.compare(at, 3, "CN=") == 0)
      return distinguished.substr(at + 3, std::min(end, distinguished.size()) - at - 3);
    at = end + 1;
  }
  return distinguished;
}

std::string name_of(GTlsCertificate* certificate, const char* property) {
  gchar* name = nullptr;
  g_object_get(certificate, property, &name, nullptr);
  GText held(name);
  return held ? common_name(held.get()) : "unknown";
}

std::vector<OfferedCertificate> offered_certificates() {
  std::vector<OfferedCertificate> offered;
  for (const auto& found : token_certificates()) {
    GErrorHolder error;
    auto certificate = adopt(g_tls_certificate_new_from_pkcs11_uris(
        found.certificate_uri.c_str(), found.private_key_uri.c_str(), error.out()));
    if (!certificate) {
      log::warn("certificates",
                "a certificate on " + found.token + " could not be read: " + error.message());
      continue;
    }
    std::string name = name_of(certificate.get(), "subject-name");
    std::string issuer = name_of(certificate.get(), "issuer-name");
    offered.push_back(OfferedCertificate{std::move(name), std::move(issuer), found.token,
                                         std::move(certificate)});
  }
  return offered;
}

GtkWindow* window_of(WebKitWebView* webview) {
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(webview));
  return gtk_widget_is_toplevel(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
}

// The engine gives a request up when the load it is for ends otherwise (another load started,
// the load failed): a question that no request waits for any more goes.
void on_request_cancelled(WebKitAuthenticationRequest* request, gpointer data) {
  auto answers = static_cast<std::weak_ptr<LoadAnswers>*>(data)->lock();
  if (!answers) return;
  for (auto asked = answers->open.begin(); asked != answers->open.end(); ++asked) {
    auto& requests = asked->second.requests;
    auto given_up = std::find_if(requests.begin(), requests.end(),
                                 [request](const Request& held) { return held.get() == request; });
    if (given_up == requests.end()) continue;
    requests.erase(given_up);
    if (requests.empty()) {
      GtkWidget* dialog = asked->second.dialog;
      answers->open.erase(asked);
      gtk_widget_destroy(dialog);
    }
    return;
  }
}

void forget_load_answers(gpointer data, GClosure*) {
  delete static_cast<std::weak_ptr<LoadAnswers>*>(data);
}

void answer_certificate_request(WebKitWebView* webview, WebKitAuthenticationRequest* request) {
  std::string host = webkit_authentication_request_get_host(request);
  auto answers = load_answers_of(webview);
  answers->asked.insert(host);
  Chosen& chosen = chosen_of(webview);
  if (auto known = chosen.find(host); known != chosen.end()) {
    authenticate(request, known->second.get());
    return;
  }
  if (answers->declined.count(host)) {
    authenticate(request, nullptr);
    return;
  }
  g_signal_connect_data(request, "cancelled", G_CALLBACK(on_request_cancelled),
                        new std::weak_ptr<LoadAnswers>(answers), forget_load_answers,
                        GConnectFlags(0));
  auto [question, first] = answers->open.try_emplace(host);
  question->second.requests.push_back(retain(request));
  if (!first) return;

  question->second.dialog =
      ask_client_certificate(window_of(webview), host, offered_certificates(),
                             [answers, host, chosen = &chosen](GTlsCertificate* certificate) {
                               auto asked = answers->open.find(host);
                               // The engine gave every request up: there is no one to answer.
                               if (asked == answers->open.end()) return;
                               auto requests = std::move(asked->second.requests);
                               answers->open.erase(asked);
                               if (certificate) {
                                 (*chosen)[host] = retain(certificate);
                                 log::info("certificates", "a certificate was chosen for " + host);
                               } else {
                                 answers->declined.insert(host);
                                 log::info("certificates", "no certificate was chosen for " + host);
                               }
                               for (const auto& waiting : requests)
                                 authenticate(waiting.get(), certificate);
                             });
}

void answer_pin_request(WebKitWebView* webview, WebKitAuthenticationRequest* request) {
  std::shared_ptr<WebKitAuthenticationRequest> held(retain(request).release(), g_object_unref);
  ask_certificate_pin(window_of(webview),
                      webkit_authentication_request_get_certificate_pin_flags(request),
                      [held](std::optional<std::string> pin) {
                        if (!pin) {
                          webkit_authentication_request_cancel(held.get());
                          return;
                        }
                        WebKitCredential* credential = webkit_credential_new_for_certificate_pin(
                            pin->c_str(), WEBKIT_CREDENTIAL_PERSISTENCE_NONE);
                        webkit_authentication_request_authenticate(held.get(), credential);
                        webkit_credential_free(credential);
                      });
}

gboolean on_authenticate(WebKitWebView* webview, WebKitAuthenticationRequest* request, gpointer) {
  switch (webkit_authentication_request_get_scheme(request)) {
    case WEBKIT_AUTHENTICATION_SCHEME_CLIENT_CERTIFICATE_REQUESTED:
      answer_certificate_request(webview, request);
      return TRUE;
    case WEBKIT_AUTHENTICATION_SCHEME_CLIENT_CERTIFICATE_PIN_REQUESTED:
      answer_pin_request(webview, request);
      return TRUE;
    default:
      return FALSE;
  }
}

void on_load_changed(WebKitWebView* webview, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_STARTED) return;
  auto answers = load_answers_of(webview);
  answers->asked.clear();
  answers->declined.clear();
}

}  // namespace

void answer_certificate_requests(WebKitWebView* webview) {
  g_object_set_data_full(
      G_OBJECT(webview), kLoadKey,
      new std::shared_ptr<LoadAnswers>(std::make_shared<LoadAnswers>()),
      [](gpointer data) { delete static_cast<std::shared_ptr<LoadAnswers>*>(data); });
  g_signal_connect(webview, "authenticate", G_CALLBACK(on_authenticate), nullptr);
  g_signal_connect(webview, "load-changed", G_CALLBACK(on_load_changed), nullptr);
}

bool certificate_answer_refused(WebKitWebView* webview, const std::string& failing_uri) {
  auto address = Url::parse(failing_uri);
  auto* held =
      static_cast<std::shared_ptr<LoadAnswers>*>(g_object_get_data(G_OBJECT(webview), kLoadKey));
  if (!address || !held || !(*held)->asked.count(address->host())) return false;
  if (chosen_of(webview).erase(address->host()))
    log::info("certificates", "the certificate chosen for " + address->host() + " was refused");
  return true;
}

}  // namespace skiff::gtk
