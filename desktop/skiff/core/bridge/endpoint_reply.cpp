#include "skiff/core/bridge/endpoint_reply.hpp"

#include "skiff/core/names.hpp"
#include "skiff/core/page_script.hpp"

namespace skiff::bridge {

namespace {

HttpResponse response(int status) {
  HttpResponse r;
  r.status = status;
  r.headers = {
      {"Access-Control-Allow-Origin", "*"},
      {"Access-Control-Expose-Headers", std::string(names::kReplyStatusHeader)},
  };
  return r;
}

HttpResponse text_response(int status, std::string_view text) {
  HttpResponse r = response(status);
  r.headers.push_back({"Content-Type", "text/plain"});
  r.body.assign(text.begin(), text.end());
  return r;
}

}  // namespace

HttpResponse preflight_response() {
  HttpResponse r = response(200);
  r.headers.push_back({"Access-Control-Allow-Headers", "*"});
  return r;
}

HttpResponse method_not_allowed_response() {
  return text_response(405, "only POST and OPTIONS are allowed");
}

HttpResponse unanswered_call_response() {
  constexpr std::string_view text = "the call was not answered";
  return {503, {{"Content-Type", "text/plain"}}, {text.begin(), text.end()}};
}

HttpResponse request_failure_response(std::string_view text) {
  return text_response(500, text);
}

HttpResponse call_response(Reply reply) {
  HttpResponse r = response(200);
  r.headers.push_back({std::string(names::kReplyStatusHeader), reply.ok ? "ok" : "error"});
  if (auto* bytes = std::get_if<Bytes>(&reply.value)) {
    r.headers.push_back({"Content-Type", "application/octet-stream"});
    r.body = std::move(*bytes);
  } else {
    r.headers.push_back({"Content-Type", "application/json"});
    const std::string text = write_page_json(std::get<nlohmann::json>(reply.value));
    r.body.assign(text.begin(), text.end());
  }
  return r;
}

}  // namespace skiff::bridge
