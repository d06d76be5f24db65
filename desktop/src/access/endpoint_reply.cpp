#include "access/endpoint_reply.hpp"

#include "skiff/core/names.hpp"
#include "skiff/core/page_script.hpp"

namespace corvanta::access {

namespace {

skiff::HttpResponse response(int status) {
  skiff::HttpResponse r;
  r.status = status;
  r.headers = {
      {"Access-Control-Allow-Origin", "*"},
      {"Access-Control-Expose-Headers", std::string(skiff::names::kReplyStatusHeader)},
  };
  return r;
}

skiff::HttpResponse text_response(int status, std::string_view text) {
  skiff::HttpResponse r = response(status);
  r.headers.push_back({"Content-Type", "text/plain"});
  r.body.assign(text.begin(), text.end());
  return r;
}

}  // namespace

skiff::HttpResponse preflight_response() {
  skiff::HttpResponse r = response(200);
  r.headers.push_back({"Access-Control-Allow-Headers", "*"});
  return r;
}

skiff::HttpResponse method_not_allowed_response() {
  return text_response(405, "only POST and OPTIONS are allowed");
}

skiff::HttpResponse request_failure_response(std::string_view text) {
  return text_response(500, text);
}

skiff::HttpResponse call_response(skiff::Reply reply) {
  skiff::HttpResponse r = response(200);
  r.headers.push_back({std::string(skiff::names::kReplyStatusHeader), reply.ok ? "ok" : "error"});
  if (auto* bytes = std::get_if<skiff::Bytes>(&reply.value)) {
    r.headers.push_back({"Content-Type", "application/octet-stream"});
    r.body = std::move(*bytes);
  } else {
    r.headers.push_back({"Content-Type", "application/json"});
    const std::string text = skiff::write_page_json(std::get<nlohmann::json>(reply.value));
    r.body.assign(text.begin(), text.end());
  }
  return r;
}

}  // namespace corvanta::access
