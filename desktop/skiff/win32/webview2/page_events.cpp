#include "skiff/win32/webview2/page_events.hpp"

#include <memory>
#include <optional>
#include <string>

#include "skiff/core/platform/windows/text.hpp"
#include "skiff/win32/webview2/com.hpp"
#include "skiff/win32/webview2/page_event_interfaces.hpp"
#include "skiff/win32/webview2/web_errors.hpp"

namespace skiff::win32::webview2 {

namespace {

struct Translator {
  PageEvents events;
  PageEventHost host;
  // The last document's address: where the user was when the web view no longer says it.
  Url current;
  // The navigation the runtime ended on its error page, until its NavigationCompleted.
  std::optional<UINT64> error_page;
  // A script run in the hung page, until it completes.
  bool probing = false;

  void handle(const PageEvent& event) { host.obey(events.handle(event)); }
};

// The web view's address as the runtime gives it; empty when it gives none (a browser process
// that exited takes the web view with it).
std::string source_of(ICoreWebView2* webview) {
  CoTaskString source;
  if (!webview || FAILED(webview->get_Source(source.put()))) return {};
  return to_utf8(source.str());
}

// The web view's address, read once per event: as the runtime gives it, and parsed.
struct Address {
  std::string text;
  std::optional<Url> url;

  // The address, or the last document's when the runtime gives none that parses.
  std::string or_current(const Url& current) const { return url ? text : current.serialize(); }
};

Address address_of(ICoreWebView2* webview) {
  Address address{source_of(webview), std::nullopt};
  if (auto url = Url::parse(address.text)) address.url = *std::move(url);
  return address;
}

void on_content_loading(Translator& t, ICoreWebView2* sender, IUnknown* args) {
  auto loading = ComPtr<IUnknown>::share(args).query<ICoreWebView2ContentLoadingEventArgs>();
  BOOL error_page = FALSE;
  UINT64 navigation = 0;
  if (loading) {
    loading->get_IsErrorPage(&error_page);
    loading->get_NavigationId(&navigation);
  }
  const Address address = address_of(sender);
  if (error_page) {
    t.error_page = navigation;
  } else if (address.url) {
    t.current = *address.url;
  }
  t.handle(DocumentCommitted{address.or_current(t.current), bool(error_page)});
  t.host.document_ended();
}

void on_navigation_completed(Translator& t, ICoreWebView2* sender,
                             ICoreWebView2NavigationCompletedEventArgs& args) {
  BOOL success = FALSE;
  UINT64 navigation = 0;
  args.get_IsSuccess(&success);
  args.get_NavigationId(&navigation);
  const bool ended_on_error_page = t.error_page == navigation;
  t.error_page.reset();
  const Address address = address_of(sender);
  if (success) {
    if (address.url) t.current = *address.url;
    t.handle(LoadFinished{address.or_current(t.current)});
    return;
  }
  // A navigation the shell cancelled, a download and one the user stopped leave the page that
  // was there; only one that the runtime replaced by its error page is a connection failure.
  int status = 0;
  args.get_WebErrorStatus(&status);
  t.handle(LoadFailed{
      address.or_current(t.current),
      ended_on_error_page ? failure_kind_of_web_error_status(status) : std::nullopt,
      status == kWebErrorOperationCanceled,
      web_error_text(status),
  });
}

void on_process_failed(Translator& t, ICoreWebView2* sender,
                       ICoreWebView2ProcessFailedEventArgs& args) {
  int kind = -1;
  args.get_ProcessFailedKind(&kind);
  const Address address = address_of(sender);
  t.handle(PageProcessEnded{process_end_of(kind), process_failure_text(kind), address.text,
                            address.url.value_or(t.current)});
}

// The hung page runs the script once it responds again (or its document is replaced).
void probe_responsiveness(const std::shared_ptr<Translator>& t, ICoreWebView2* webview) {
  if (!webview || t->probing) return;
  auto done = make_handler<ICoreWebView2ExecuteScriptCompletedHandler>([t](HRESULT, LPCWSTR) {
    t->probing = false;
    t->handle(PageResponsive{});
    return S_OK;
  });
  t->probing = SUCCEEDED(webview->ExecuteScript(L"0", done.get()));
}

}  // namespace

Result<PageEventFeed, HRESULT> report_page_events(ICoreWebView2* webview, Runtime& runtime,
                                                  const WebviewLabel& label, const Url& opened_at,
                                                  PageEventHost host) {
  auto t = std::make_shared<Translator>(
      Translator{PageEvents(runtime, label), std::move(host), opened_at, std::nullopt, false});
  EventRegistrationToken token{};
  HRESULT results[] = {
      webview->add_ContentLoading(
          make_handler<ICoreWebView2ContentLoadingEventHandler>([t](ICoreWebView2* sender,
                                                                    IUnknown* args) {
            on_content_loading(*t, sender, args);
            return S_OK;
          }).get(),
          &token),
      webview->add_NavigationCompleted(
          make_handler<ICoreWebView2NavigationCompletedEventHandler>(
              [t](ICoreWebView2* sender, ICoreWebView2NavigationCompletedEventArgs* args) {
                on_navigation_completed(*t, sender, *args);
                return S_OK;
              })
              .get(),
          &token),
      webview->add_ProcessFailed(
          make_handler<ICoreWebView2ProcessFailedEventHandler>(
              [t](ICoreWebView2* sender, ICoreWebView2ProcessFailedEventArgs* args) {
                on_process_failed(*t, sender, *args);
                int kind = -1;
                args->get_ProcessFailedKind(&kind);
                if (kind == kRenderProcessUnresponsive) probe_responsiveness(t, sender);
                return S_OK;
              })
              .get(),
          &token),
  };
  for (HRESULT result : results) {
    if (FAILED(result)) return Failure{result};
  }
  return PageEventFeed([t](const PageEvent& event) {
    if (const auto* answer = std::get_if<HangAnswered>(&event); answer && !answer->document) {
      t->handle(HangAnswered{answer->reload, t->current});
      return;
    }
    t->handle(event);
  });
}

}  // namespace skiff::win32::webview2
