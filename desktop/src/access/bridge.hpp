#pragma once
// The page bridge: the document-start scripts, and the two transports (call endpoint and
// message channel) that carry a page's calls to the admission check and its replies back.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "access/access_table.hpp"
#include "access/admission.hpp"
#include "settings/app_settings.hpp"
#include "skiff/core/custom_scheme.hpp"
#include "skiff/core/http.hpp"
#include "skiff/core/ipc.hpp"
#include "skiff/core/runtime.hpp"

namespace corvanta::access {

class Bridge {
 public:
  // `pages`: the platform whose page path the web view uses (this build's in the program).
  Bridge(const AccessTable& table, const AppSettings& settings, skiff::Runtime& runtime,
         const skiff::PagePlatform& pages = skiff::platform_pages());

  // The page bridge script, the shell's own scripts, each plug-in's page script, and the
  // message-channel script.
  std::vector<std::string> document_start_scripts(const skiff::WebviewLabel& webview) const;

  // A request to the call endpoint (window thread); `respond` runs on the window thread, or
  // never for a call with a wrong invoke key.
  void handle_endpoint_request(skiff::HttpRequest request, const skiff::WebviewLabel& webview,
                               std::function<void(skiff::HttpResponse)> respond);

  // A message on the message channel from the document at `document_url` (window thread);
  // `evaluate` runs the reply script in that page, on the window thread.
  void handle_channel_message(std::string_view message, const skiff::Url& document_url,
                              const skiff::WebviewLabel& webview,
                              std::function<void(std::string script)> evaluate);

 private:
  struct WindowScheme {
    std::string label;
    bool use_https_scheme;
  };

  skiff::Runtime& runtime_;
  const skiff::PagePlatform& pages_;
  bool freeze_prototype_;
  std::vector<WindowScheme> windows_;
  AdmissionCheck admission_;
};

// The origin rules of the application: the shell's custom schemes, the scheme the web views serve
// them with, and its frontend address.
OriginRules origin_rules(const AppSettings& settings,
                         skiff::SchemeConvention convention = skiff::kPlatformSchemeConvention);

}  // namespace corvanta::access
