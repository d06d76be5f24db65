#pragma once
// The application's rules for page calls: every call the shell's page bridge decodes comes
// here with its caller, and passes the admission check before it reaches a plug-in.
#include "access/access_table.hpp"
#include "access/admission.hpp"
#include "settings/app_settings.hpp"
#include "skiff/core/custom_scheme.hpp"
#include "skiff/core/ipc.hpp"
#include "skiff/core/runtime.hpp"

namespace corvanta::access {

class CallPolicy {
 public:
  // `convention`: how the web view serves the custom schemes (this build's in the program).
  CallPolicy(const AccessTable& table, const AppSettings& settings, skiff::Runtime& runtime,
             skiff::SchemeConvention convention = skiff::kPlatformSchemeConvention);

  // Admits the call and hands it to its plug-in unless `before_run` refuses it, or refuses it
  // through `reply`; a call with a wrong invoke key gets no reply at all.
  void handle_call(skiff::CallRequest call, const skiff::WebviewLabel& caller,
                   skiff::ReplySink reply, const skiff::BeforeRun& before_run = {}) const;

 private:
  AdmissionCheck admission_;
};

// The origin rules of the application: the shell's custom schemes, the scheme the web views serve
// them with, and its frontend address.
OriginRules origin_rules(const AppSettings& settings,
                         skiff::SchemeConvention convention = skiff::kPlatformSchemeConvention);

}  // namespace corvanta::access
