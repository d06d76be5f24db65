#pragma once
// A broken invariant ends the run like a crash, so libFuzzer saves the input that broke it.
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace corvanta::fuzz {

[[noreturn]] inline void invariant_broken(std::string_view what, std::string_view detail) {
  std::fprintf(stderr, "invariant broken: %.*s\n  %.*s\n", int(what.size()), what.data(),
               int(detail.size()), detail.data());
  std::abort();
}

inline void require(bool holds, std::string_view what, std::string_view detail = {}) {
  if (!holds) invariant_broken(what, detail);
}

inline std::string_view as_text(const unsigned char* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace corvanta::fuzz
