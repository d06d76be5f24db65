#pragma once
// Semantic Versioning 2.0.0 versions.
#include <compare>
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

// Precedence: major, minor, patch, then a pre-release below its release, its identifiers compared
// one by one (numeric ones as numbers and below alphanumeric ones, a longer list above its
// prefix); build metadata takes no part.
std::strong_ordering compare_precedence(const SemVer& a, const SemVer& b);

}  // namespace corvanta
