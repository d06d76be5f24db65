#pragma once
// Semantic Versioning 2.0.0 versions.
#include <cstdint>
#include <string>
#include <string_view>

#include "skiff/core/result.hpp"

namespace corvanta {

struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string pre_release;  // empty when absent
  std::string build;        // empty when absent

  std::string to_string() const;
  friend bool operator==(const SemVer&, const SemVer&) = default;
};

// Parses the whole text; a refusal carries the reason.
skiff::Result<SemVer> parse_semver(std::string_view text);

}  // namespace corvanta
