// The message channel: any text a document posts. A message that does not decode is answered
// only by a console script that carries the decoder's message as one JSON string (no page text
// can escape into the script); a decoded message goes through the admission check's invariants
// (admission_probe.hpp), and its reply script hands exactly the reply's value to the callback.
#include <string>

#include "admission_probe.hpp"
#include "fuzz_input.hpp"
#include "invariant.hpp"
#include "skiff/core/bridge/channel_message.hpp"
#include "skiff/core/names.hpp"
#include "skiff/core/page_script.hpp"

namespace {

using corvanta::fuzz::require;
using nlohmann::json;

// The JSON text between `prefix` and the closing ")" of a script, parsed.
json argument_of(const std::string& script, std::string_view prefix) {
  require(script.starts_with(prefix) && script.ends_with(")"), "a script has its fixed form",
          script);
  auto value =
      json::parse(script.substr(prefix.size(), script.size() - prefix.size() - 1), nullptr, false);
  require(!value.is_discarded(), "a script's argument is one JSON value", script);
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const auto convention = corvanta::fuzz::any_convention(in);
  const auto caller = corvanta::fuzz::any_caller(in);
  auto document = skiff::Url::parse(corvanta::fuzz::any_origin(in) + "/page.html");
  if (!document) return 0;
  const std::string message = in.ConsumeRemainingBytesAsString();

  auto decoded = skiff::bridge::decode_channel_message(message, *document);
  if (!decoded) {
    const std::string& error = decoded.error();
    require(!error.empty(), "an undecodable message has a reason", message);
    const json shown = argument_of(skiff::bridge::console_error_script(error), "console.error(");
    require(shown.is_string(), "the console gets the reason as one string", error);
    return 0;
  }

  const skiff::CallRequest& call = *decoded;
  require(call.origin_url == *document, "the call's origin is the posting document");
  auto reply = corvanta::fuzz::check_admission(call, convention, caller);
  if (!reply) return 0;

  // A reply that echoes the page's own payload back must still reach the page as data.
  for (const skiff::Reply& answer : {*reply, skiff::Reply{reply->ok, call.body}}) {
    const std::string script =
        skiff::bridge::channel_reply_script(answer, call.document, call.callback, call.error);
    const std::string internals = "window." + std::string(skiff::names::kInternalsGlobal);
    const std::string prefix =
        internals + ".documentId === " + skiff::write_page_json(call.document) + " && " +
        internals + ".runCallback(" + std::to_string(answer.ok ? call.callback : call.error) + ", ";
    if (const auto* value = std::get_if<json>(&answer.value)) {
      const json delivered = argument_of(script, prefix);
      require(delivered == json::parse(skiff::write_page_json(*value)),
              "the reply script carries the reply's value", script);
    } else {
      require(script.starts_with(prefix + "new Uint8Array(["), "bytes reach the page as bytes",
              script);
    }
  }
  return 0;
}
