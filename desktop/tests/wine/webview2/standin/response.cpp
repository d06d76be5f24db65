#include "response.hpp"

#include "object.hpp"

namespace standin {

namespace {

class Response final : public Object<ICoreWebView2WebResourceResponse> {
 public:
  Response(std::string body, int status, std::string reason, std::string headers)
      : body(std::move(body)),
        status(status),
        reason(std::move(reason)),
        headers(std::move(headers)) {}
  std::string body;
  int status;
  std::string reason;
  std::string headers;
};

std::string read_all(IStream* content) {
  std::string body;
  if (!content) return body;
  char chunk[4096];
  ULONG read = 0;
  while (SUCCEEDED(content->Read(chunk, sizeof chunk, &read)) && read > 0) body.append(chunk, read);
  return body;
}

}  // namespace

ICoreWebView2WebResourceResponse* make_response(IStream* content, int status, LPCWSTR reason,
                                                LPCWSTR headers) {
  return new Response(read_all(content), status, utf8(reason), utf8(headers));
}

nlohmann::json describe_response(ICoreWebView2WebResourceResponse* response) {
  auto* ours = static_cast<Response*>(response);
  return {{"status", ours->status},
          {"reason", ours->reason},
          {"headers", ours->headers},
          {"body", ours->body}};
}

}  // namespace standin
