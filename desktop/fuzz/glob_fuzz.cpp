// Glob patterns, as the opener's scope applies them to hostile URLs (and hostile patterns, as a
// scope entry could hold): the matcher agrees with a plain dynamic-programming matcher, refuses
// exactly the malformed patterns, and its steps stay within (text + 1) x (pattern + 2).
// Input: one byte of options (bit 0 case-insensitive, bit 1 literal separator, bit 2 literal
// leading dot), then the pattern, a line feed, and the text.
#include <string>

#include "glob_reference.hpp"
#include "invariant.hpp"
#include "skiff/core/glob.hpp"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  using namespace corvanta::fuzz;
  if (size == 0) return 0;
  const skiff::GlobOptions options{.case_sensitive = (data[0] & 1) == 0,
                                   .require_literal_separator = (data[0] & 2) != 0,
                                   .require_literal_leading_dot = (data[0] & 4) != 0};
  const std::string_view input = as_text(data + 1, size - 1);
  const std::size_t newline = input.find('\n');
  const std::string_view pattern = input.substr(0, newline);
  const std::string_view text =
      newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);
  const std::string shown = std::string(pattern) + " vs " + std::string(text);

  auto glob = skiff::Glob::compile(pattern);
  const auto expected = reference_glob_match(pattern, text, options);
  require(glob.has_value() == expected.has_value(), "the same patterns compile", shown);
  if (!glob) {
    require(!glob.error().empty(), "a refused pattern has a reason", pattern);
    return 0;
  }
  std::size_t steps = 0;
  const bool matched = glob->matches(text, options, steps);
  require(matched == *expected, "the matcher agrees with the plain matcher", shown);
  require(steps <= (text.size() + 1) * (pattern.size() + 2), "the matcher's work stays bounded",
          shown + " took " + std::to_string(steps) + " steps");
  return 0;
}
