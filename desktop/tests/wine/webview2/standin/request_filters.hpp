#pragma once
// The stand-in's resource filters, as Microsoft's reference documents them.
//
// AddWebResourceRequestedFilter is deprecated (WebView2Announcements #102; the reference page of
// the .NET overload: "does not behave as expected for iframes"): it raises WebResourceRequested
// only for requests of the top document and its frames of the same origin. A request from a
// frame of another origin, a shared worker or a service worker is not raised and goes to the
// network. ICoreWebView2_22 (runtime 1.0.2365.46 and later) adds
// AddWebResourceRequestedFilterWithRequestSourceKinds, whose filter is raised for the request
// sources it names (COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS: document 1, which is any
// frame of any origin, shared worker 2, service worker 4).
//
// A filter is a wildcard string ("*" any run of characters, "?" exactly one, a backslash before
// either stands for the character itself) matched against the whole URI after the runtime has
// normalised it and removed its fragment (reference page of AddWebResourceRequestedFilter).
#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace standin {

struct Page;

struct RequestFilter {
  std::string uri;
  std::optional<UINT32> source_kinds;  // none: added by the deprecated call
};

// The request's address as the runtime hands it over and matches it: scheme and host in lower
// case, the scheme's default port and the fragment removed. (Hosts are ASCII in the scripts: no
// punycode conversion is needed.)
std::string normalised_uri(std::string_view uri);

bool wildcard_matches(std::string_view filter, std::string_view uri);

// Whether a scripted request to `uri` (normalised) is raised to the host. The event names where
// the request comes from: "frame" (the origin of the frame's document; none: the top document)
// or "worker" ("shared" or "service").
bool raised(const std::vector<RequestFilter>& filters, const std::string& top_document,
            const nlohmann::json& event, const std::string& uri);

// A new reference to the web view's ICoreWebView2_22, which keeps `webview` alive, or null where
// SKIFF_STANDIN_WITHOUT_SOURCE_KINDS is set: a runtime older than the interface. The host may
// call IUnknown's three and the two source-kinds filter methods; the add is recorded with its
// arguments, any other slot records "unexpected".
IUnknown* request_source_kinds_of(IUnknown* webview, std::shared_ptr<Page> page);

}  // namespace standin
