#pragma once
// Glob patterns: "*" any run of characters, "?" one character, "[...]" a character class
// ("[!...]" or "[^...]" negated, "a-z" ranges). A pattern matches the whole text.
// Matching is linear in the text for a given pattern: no backtracking blow-up on many "*".
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "skiff/core/result.hpp"

namespace skiff {

struct GlobOptions {
  bool case_sensitive = true;
  // "*", "?" and classes do not match "/".
  bool require_literal_separator = false;
  // A "." at the start of the text (or of a path component, with literal separators) is
  // matched only by a literal ".".
  bool require_literal_leading_dot = false;
};

class Glob {
 public:
  // Compiles the pattern; a refusal carries the reason.
  static Result<Glob> compile(std::string_view pattern);

  bool matches(std::string_view text, const GlobOptions& options = {}) const;
  // The same match, adding the matcher's steps (one per turn of its loop) to `steps`: lets the
  // fuzzer check that the work stays within (text length + 1) x (pattern length + 2).
  bool matches(std::string_view text, const GlobOptions& options, std::size_t& steps) const;
  const std::string& pattern() const { return pattern_; }

 private:
  struct Range {
    char32_t first;
    char32_t last;
  };
  struct Token {
    enum Kind { literal, any_one, any_run, char_class } kind;
    char32_t ch = 0;
    bool negated = false;
    std::vector<Range> ranges;
  };

  bool token_matches(const Token& token, char32_t c, const GlobOptions& options) const;

  std::string pattern_;
  std::vector<Token> tokens_;
};

}  // namespace skiff
