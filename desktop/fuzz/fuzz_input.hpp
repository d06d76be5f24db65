#pragma once
// Structured inputs drawn from libFuzzer's bytes: a value picked from texts that matter to the
// shell (so the fuzzer gets past each check), or any text.
#include <fuzzer/FuzzedDataProvider.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "skiff/core/custom_scheme.hpp"
#include "skiff/core/ipc.hpp"

namespace corvanta::fuzz {

inline std::string_view pick(FuzzedDataProvider& in,
                             std::initializer_list<std::string_view> known) {
  return known.begin()[in.ConsumeIntegralInRange<std::size_t>(0, known.size() - 1)];
}

inline std::string known_or_any(FuzzedDataProvider& in,
                                std::initializer_list<std::string_view> known) {
  if (in.ConsumeBool()) return std::string(pick(in, known));
  return in.ConsumeRandomLengthString(120);
}

inline skiff::SchemeConvention any_convention(FuzzedDataProvider& in) {
  return in.ConsumeBool() ? skiff::SchemeConvention::linux_custom_scheme
                          : skiff::SchemeConvention::windows_localhost_host;
}

inline skiff::WebviewLabel any_caller(FuzzedDataProvider& in) {
  if (in.ConsumeProbability<float>() < 0.9f) return {"main", "main"};
  return {"other", "other"};
}

// Origins a page can present: the shell's own, the ERP service's, look-alikes, and junk.
inline std::string any_origin(FuzzedDataProvider& in) {
  return known_or_any(in, {"skiff://localhost", "http://skiff.localhost", "https://skiff.localhost",
                           "ipc://localhost", "http://ipc.localhost", "https://erp.corvanta.com",
                           "http://evil.localhost", "skiff://localhost.evil.example",
                           "http://skiff.localhost.evil.example", "skiff://evil", "null",
                           "SKIFF://LOCALHOST:99", "http://asset.localhost"});
}

// Commands: admitted ones, the opener's, unknown ones, look-alikes with a second "|".
inline std::string any_command(FuzzedDataProvider& in) {
  return known_or_any(in,
                      {"plugin:app|version", "plugin:opener|open_url", "plugin:opener|open_path",
                       "plugin:window|title", "plugin:__skiff-channel__|fetch", "greet",
                       "plugin:opener|open_url|x", "plugin:nothing|here", "plugin:", "plugin:app"});
}

}  // namespace corvanta::fuzz
