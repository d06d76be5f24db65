#pragma once
// One GET through WinHTTP, with the system's proxy settings.
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "skiff/core/result.hpp"
#include "skiff/core/url.hpp"

namespace corvanta::updates::windows {

struct HttpAnswer {
  unsigned status = 0;
  bool partial = false;  // 206: the body starts at the asked offset
};

using BodySink = std::function<bool(const HttpAnswer&, std::span<const char>)>;

// GETs `address`, from byte `offset` on when it is not 0 (a Range request), handing the body of
// a 200 or 206 answer to `sink` piece by piece; `sink` returns false to stop. Fails with the
// reason when no answer came or the body broke off.
skiff::Result<HttpAnswer> http_get(const skiff::Url& address, std::uint64_t offset,
                                   const BodySink& sink);

}  // namespace corvanta::updates::windows
