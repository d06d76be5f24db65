#include "request_filters.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <utility>

#include "object.hpp"
#include "page.hpp"
#include "record.hpp"
#include "skiff/win32/webview2/request_filters.hpp"

namespace standin {

namespace {

using skiff::win32::webview2::kAddFilterWithSourceKindsSlot;
using skiff::win32::webview2::kRequestSourceDocument;
using skiff::win32::webview2::kRequestSourceServiceWorker;
using skiff::win32::webview2::kRequestSourceSharedWorker;

std::string lower(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = char(std::tolower(static_cast<unsigned char>(c)));
  return result;
}

// "scheme://host[:port]" of an address, as written.
std::string origin_of(std::string_view uri) {
  const auto authority = uri.find("://");
  if (authority == std::string_view::npos) return std::string(uri);
  const auto end = uri.find_first_of("/?#", authority + 3);
  return lower(uri.substr(0, end));
}

UINT32 source_kind(const nlohmann::json& event) {
  const std::string worker = event.value("worker", "");
  if (worker == "shared") return kRequestSourceSharedWorker;
  if (worker == "service") return kRequestSourceServiceWorker;
  return kRequestSourceDocument;
}

// What the deprecated call covers: the top document and its frames of the same origin.
bool legacy_covers(const std::string& top_document, const nlohmann::json& event) {
  if (event.contains("worker")) return false;
  return !event.contains("frame") ||
         origin_of(event.at("frame").get<std::string>()) == origin_of(top_document);
}

// Laid out as a COM object: the table first.
struct SourceKinds {
  const void* const* table;
  IUnknown* webview;
  std::shared_ptr<Page> page;
  std::atomic<ULONG> references{1};
};

HRESULT STDMETHODCALLTYPE query_interface(SourceKinds* self, REFIID id, void** out) {
  return self->webview->QueryInterface(id, out);
}
ULONG STDMETHODCALLTYPE add_reference(SourceKinds* self) {
  return ++self->references;
}
ULONG STDMETHODCALLTYPE release(SourceKinds* self) {
  ULONG left = --self->references;
  if (left == 0) {
    self->webview->Release();
    delete self;
  }
  return left;
}
HRESULT STDMETHODCALLTYPE add_filter(SourceKinds* self, LPCWSTR uri, int context, UINT32 kinds) {
  record({{"call", "AddWebResourceRequestedFilterWithRequestSourceKinds"},
          {"uri", utf8(uri)},
          {"context", context},
          {"source_kinds", kinds}});
  self->page->filters.push_back({utf8(uri), kinds});
  return S_OK;
}
HRESULT STDMETHODCALLTYPE remove_filter(SourceKinds*, LPCWSTR, int, UINT32) {
  record(
      {{"unexpected", "ICoreWebView2_22::RemoveWebResourceRequestedFilterWithRequestSourceKinds"}});
  return E_NOTIMPL;
}
// Every slot of ICoreWebView2 to ICoreWebView2_21 through this interface: the host reaches those
// through the interfaces it declares. On x64 a call with more arguments than this takes returns
// safely.
HRESULT STDMETHODCALLTYPE other_slot(SourceKinds*) {
  record({{"unexpected", "ICoreWebView2_22: a slot before the source-kinds filters"}});
  return E_NOTIMPL;
}

const std::array<const void*, kAddFilterWithSourceKindsSlot + 2>& table() {
  static const auto slots = [] {
    std::array<const void*, kAddFilterWithSourceKindsSlot + 2> slots{};
    slots.fill(reinterpret_cast<const void*>(&other_slot));
    slots[0] = reinterpret_cast<const void*>(&query_interface);
    slots[1] = reinterpret_cast<const void*>(&add_reference);
    slots[2] = reinterpret_cast<const void*>(&release);
    slots[kAddFilterWithSourceKindsSlot] = reinterpret_cast<const void*>(&add_filter);
    slots[kAddFilterWithSourceKindsSlot + 1] = reinterpret_cast<const void*>(&remove_filter);
    return slots;
  }();
  return slots;
}

}  // namespace

std::string normalised_uri(std::string_view uri) {
  uri = uri.substr(0, uri.find('#'));
  const auto scheme_end = uri.find("://");
  if (scheme_end == std::string_view::npos) return std::string(uri);
  const std::string scheme = lower(uri.substr(0, scheme_end));
  const auto authority_start = scheme_end + 3;
  const auto authority_end = std::min(uri.find_first_of("/?", authority_start), uri.size());
  std::string_view authority = uri.substr(authority_start, authority_end - authority_start);
  const auto at = authority.rfind('@');
  const std::string_view user_info =
      at == std::string_view::npos ? std::string_view() : authority.substr(0, at + 1);
  std::string_view host = at == std::string_view::npos ? authority : authority.substr(at + 1);
  const std::string_view default_port = scheme == "http" ? ":80" : scheme == "https" ? ":443" : "";
  if (!default_port.empty() && host.ends_with(default_port)) {
    host.remove_suffix(default_port.size());
  }
  return scheme + "://" + std::string(user_info) + lower(host) +
         std::string(uri.substr(authority_end));
}

bool wildcard_matches(std::string_view filter, std::string_view uri) {
  while (!filter.empty()) {
    if (filter.front() == '*') {
      filter.remove_prefix(1);
      for (std::size_t at = 0; at <= uri.size(); ++at) {
        if (wildcard_matches(filter, uri.substr(at))) return true;
      }
      return false;
    }
    const bool escaped =
        filter.front() == '\\' && filter.size() > 1 && (filter[1] == '*' || filter[1] == '?');
    if (escaped) filter.remove_prefix(1);
    const bool any = !escaped && filter.front() == '?';
    if (uri.empty() || (!any && uri.front() != filter.front())) return false;
    filter.remove_prefix(1);
    uri.remove_prefix(1);
  }
  return uri.empty();
}

bool raised(const std::vector<RequestFilter>& filters, const std::string& top_document,
            const nlohmann::json& event, const std::string& uri) {
  for (const RequestFilter& filter : filters) {
    const bool covered = filter.source_kinds ? (*filter.source_kinds & source_kind(event)) != 0
                                             : legacy_covers(top_document, event);
    if (covered && wildcard_matches(filter.uri, uri)) return true;
  }
  return false;
}

IUnknown* request_source_kinds_of(IUnknown* webview, std::shared_ptr<Page> page) {
  if (GetEnvironmentVariableW(L"SKIFF_STANDIN_WITHOUT_SOURCE_KINDS", nullptr, 0) != 0) {
    return nullptr;
  }
  webview->AddRef();
  return reinterpret_cast<IUnknown*>(new SourceKinds{table().data(), webview, std::move(page)});
}

}  // namespace standin
