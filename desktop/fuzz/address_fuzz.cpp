// The one address rule against the three places that act on it, over any address text: the
// navigation check of the main window, the requests the shell takes from the engine (WebView2's
// resource filters, WebKitGTK's custom schemes) and the admission of the document's calls.
// - A document the main window may show and the admission would call local is served by the
//   shell itself: the engine hands the shell its requests, and the rule serves them.
// - Every address whose document would carry the Origin of a served one (frames too, which no
//   navigation check sees) is taken by the shell from the engine, which serves or refuses it
//   and never passes it on to the network. What the filters take and the rule calls remote (the
//   runtime's wildcard matches the whole address) is left to the network: no served Origin.
// - The rule and the admission agree on every address: local exactly when the shell serves it.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "access/call_policy.hpp"
#include "fuzz_input.hpp"
#include "invariant.hpp"
#include "settings/app_settings.hpp"
#include "skiff/core/address_rule.hpp"
#include "skiff/core/names.hpp"

namespace {

using corvanta::fuzz::require;

// A resource filter's "*" stands for any run of characters.
bool matches(std::string_view filter, std::string_view text) {
  const auto star = filter.find('*');
  if (star == std::string_view::npos) return filter == text;
  if (!text.starts_with(filter.substr(0, star))) return false;
  for (std::size_t at = star; at <= text.size(); ++at) {
    if (matches(filter.substr(star + 1), text.substr(at))) return true;
  }
  return false;
}

// Whether the engine hands the shell the requests for `url`: WebView2 those its filters match
// (on the address as the engine writes it), WebKitGTK every address of the custom schemes.
bool shell_takes(const skiff::AddressRule& rule, skiff::SchemeConvention convention,
                 const skiff::Url& url) {
  if (convention == skiff::SchemeConvention::linux_custom_scheme)
    return url.scheme() == skiff::names::kAssetScheme || url.scheme() == skiff::names::kIpcScheme;
  const std::string written = url.serialize();
  for (const std::string& filter : rule.request_filters()) {
    if (matches(filter, written)) return true;
  }
  return false;
}

// A document's Origin: its scheme, host and port, never its user name or password.
skiff::Url document_origin(const skiff::Url& url) {
  auto origin = skiff::Url::parse(url.origin());
  return origin ? *origin : url;
}

corvanta::AppSettings settings_with_https(bool use_https) {
  corvanta::AppSettings settings;
  settings.windows.emplace_back();
  settings.windows.back().use_https_scheme = use_https;
  return settings;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const auto convention = corvanta::fuzz::any_convention(in);
  const bool use_https = in.ConsumeBool();
  const std::string text = in.ConsumeRemainingBytesAsString();

  const corvanta::access::OriginRules admission =
      corvanta::access::origin_rules(settings_with_https(use_https), convention);
  const skiff::AddressRule& rule = admission.shell;
  const skiff::AddressKind kind = rule.classify(text);
  auto url = skiff::Url::parse(text);
  if (!url) {
    require(!skiff::may_navigate(kind), "an address that cannot be read is not navigated to", text);
    return 0;
  }

  const bool admitted_local =
      corvanta::access::classify_origin(*url, admission) == corvanta::access::OriginKind::local;
  const bool origin_local = corvanta::access::classify_origin(document_origin(*url), admission) ==
                            corvanta::access::OriginKind::local;
  const bool taken = shell_takes(rule, convention, *url);

  if (skiff::may_navigate(kind) && (admitted_local || origin_local)) {
    require(skiff::is_served(kind) && taken,
            "a document the window may show and that is admitted as local is the shell's own",
            text);
  }
  if (origin_local) {
    require(taken, "every address under the Origin of a served one is taken by the shell", text);
  }
  if (taken && kind == skiff::AddressKind::remote) {
    require(!origin_local, "a request the shell leaves to the network has no served Origin", text);
  }
  require(admitted_local == skiff::is_served(kind),
          "the admission calls local exactly what the shell serves", text);
  return 0;
}
