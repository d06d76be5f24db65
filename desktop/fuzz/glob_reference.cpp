#include "glob_reference.hpp"

#include <string>
#include <vector>

namespace corvanta::fuzz {

namespace {

// UTF-8 to code points; a byte that does not start a complete sequence stands for itself.
std::u32string code_points(std::string_view text) {
  std::u32string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80   ? 1
                               : lead < 0xC0 ? 0
                               : lead < 0xE0 ? 2
                               : lead < 0xF0 ? 3
                               : lead < 0xF8 ? 4
                                             : 0;
    bool complete = length > 0 && i + length <= text.size();
    char32_t value = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; complete && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      complete = (next & 0xC0) == 0x80;
      value = (value << 6) | (next & 0x3F);
    }
    out.push_back(complete ? value : lead);
    i += complete ? length : 1;
  }
  return out;
}

char32_t lower(char32_t c) {
  return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

struct Item {
  enum Kind { literal, one, run, set } kind;
  char32_t ch = 0;
  bool negated = false;
  std::vector<std::pair<char32_t, char32_t>> ranges;
};

std::optional<std::vector<Item>> items_of(const std::u32string& pattern) {
  std::vector<Item> items;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char32_t c = pattern[i];
    if (c == '*') {
      items.push_back({Item::run});
    } else if (c == '?') {
      items.push_back({Item::one});
    } else if (c != '[') {
      items.push_back({Item::literal, c});
    } else {
      Item item{Item::set};
      std::size_t j = i + 1;
      if (j < pattern.size() && (pattern[j] == '!' || pattern[j] == '^')) item.negated = true, ++j;
      const std::size_t first_member = j;
      for (;; ++j) {
        if (j >= pattern.size()) return std::nullopt;
        if (pattern[j] == ']' && j != first_member) break;
        const bool range = j + 2 < pattern.size() && pattern[j + 1] == '-' && pattern[j + 2] != ']';
        if (range && pattern[j + 2] < pattern[j]) return std::nullopt;
        item.ranges.emplace_back(pattern[j], range ? pattern[j + 2] : pattern[j]);
        if (range) j += 2;
      }
      items.push_back(std::move(item));
      i = j;
    }
  }
  return items;
}

bool takes(const Item& item, const std::u32string& text, std::size_t at,
           const skiff::GlobOptions& options) {
  const char32_t c = text[at];
  const bool leading = at == 0 || (options.require_literal_separator && text[at - 1] == '/');
  if (item.kind != Item::literal && options.require_literal_leading_dot && c == '.' && leading)
    return false;
  if (item.kind == Item::literal)
    return options.case_sensitive ? c == item.ch : lower(c) == lower(item.ch);
  if (options.require_literal_separator && c == '/') return false;
  if (item.kind != Item::set) return true;
  bool member = false;
  for (auto [first, last] : item.ranges) {
    member = member || (first <= c && c <= last) ||
             (!options.case_sensitive && lower(first) <= lower(c) && lower(c) <= lower(last));
  }
  return member != item.negated;
}

}  // namespace

std::optional<bool> reference_glob_match(std::string_view pattern, std::string_view text,
                                         const skiff::GlobOptions& options) {
  auto items = items_of(code_points(pattern));
  if (!items) return std::nullopt;
  const std::u32string chars = code_points(text);
  const std::size_t n = chars.size();
  // rest[t]: the items from the current one on match chars[t..n).
  std::vector<char> rest(n + 1, 0);
  rest[n] = 1;
  for (auto item = items->rbegin(); item != items->rend(); ++item) {
    std::vector<char> with_item(n + 1, 0);
    with_item[n] = item->kind == Item::run ? rest[n] : 0;
    for (std::size_t t = n; t-- > 0;) {
      const bool take = takes(*item, chars, t, options);
      with_item[t] =
          item->kind == Item::run ? (rest[t] || (take && with_item[t + 1])) : (take && rest[t + 1]);
    }
    rest.swap(with_item);
  }
  return rest[0] != 0;
}

}  // namespace corvanta::fuzz
