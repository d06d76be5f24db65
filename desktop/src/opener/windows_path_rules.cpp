#include "opener/windows_path_rules.hpp"

#include <algorithm>
#include <array>

namespace corvanta::opener::windows_path_rules {

namespace {

constexpr std::u16string_view kVerbatimPrefix = u"\\\\?\\";
constexpr std::u16string_view kVerbatimUncPrefix = u"\\\\?\\UNC\\";
constexpr std::u16string_view kDevicePrefix = u"\\\\.\\";
constexpr std::size_t kMaxComponent = 255;

bool is_drive_letter(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

char16_t upper(char16_t c) {
  return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c;
}

// Device names that Win32 resolves in every folder, with or without an extension.
bool is_reserved_device_name(std::u16string_view component) {
  std::u16string_view base = component.substr(0, component.find(u'.'));
  while (!base.empty() && base.back() == u' ') base.remove_suffix(1);
  std::u16string name(base);
  std::transform(name.begin(), name.end(), name.begin(), upper);
  static constexpr std::array<std::u16string_view, 6> kNames = {u"CON", u"PRN",    u"AUX",
                                                                u"NUL", u"CONIN$", u"CONOUT$"};
  if (std::find(kNames.begin(), kNames.end(), name) != kNames.end()) return true;
  if (name.size() != 4 || !(name.starts_with(u"COM") || name.starts_with(u"LPT"))) return false;
  char16_t digit = name[3];
  // COM0-COM9, LPT0-LPT9 and the superscript digits one to three.
  return (digit >= u'0' && digit <= u'9') || digit == u'\u00B9' || digit == u'\u00B2' ||
         digit == u'\u00B3';
}

// Length of the root of an absolute path: "C:\", "\\server\share\", "\\?\C:\",
// "\\?\UNC\server\share\", "\\?\Volume{...}\"; 0 for a relative path.
std::size_t root_length(std::u16string_view path) {
  // After `start`, skips `count` components and the separator behind each.
  auto after_components = [&](std::size_t start, int count) {
    std::size_t at = start;
    for (int i = 0; i < count && at < path.size(); ++i) {
      std::size_t separator = path.find(u'\\', at);
      at = separator == path.npos ? path.size() : separator + 1;
    }
    return at;
  };
  if (path.starts_with(kVerbatimUncPrefix)) return after_components(kVerbatimUncPrefix.size(), 2);
  if (path.starts_with(kVerbatimPrefix) || path.starts_with(kDevicePrefix))
    return after_components(kVerbatimPrefix.size(), 1);
  if (path.starts_with(u"\\\\")) return after_components(2, 2);
  if (path.size() >= 2 && is_drive_letter(path[0]) && path[1] == u':')
    return path.size() > 2 && path[2] == u'\\' ? 3 : 2;
  return !path.empty() && path[0] == u'\\' ? 1 : 0;
}

}  // namespace

bool is_ordinary_name(std::u16string_view component) {
  if (component.empty() || component.size() > kMaxComponent) return false;
  constexpr std::u16string_view kForbidden = u"\"*/:<>?\\|";
  for (char16_t c : component) {
    if (c < 0x20 || kForbidden.find(c) != kForbidden.npos) return false;
  }
  if (component.back() == u'.' || component.back() == u' ') return false;
  return !is_reserved_device_name(component);
}

std::u16string shorten_verbatim(std::u16string_view path) {
  const std::u16string unchanged(path);
  if (!path.starts_with(kVerbatimPrefix)) return unchanged;
  std::u16string_view ordinary = path.substr(kVerbatimPrefix.size());
  if (ordinary.size() < 3 || !is_drive_letter(ordinary[0]) || ordinary[1] != u':' ||
      ordinary[2] != u'\\')
    return unchanged;
  std::u16string_view rest = ordinary.substr(3);
  if (!rest.empty() && rest.back() == u'\\') rest.remove_suffix(1);  // "C:\dir\" names "C:\dir"
  while (!rest.empty()) {
    std::size_t separator = rest.find(u'\\');
    if (!is_ordinary_name(rest.substr(0, separator))) return unchanged;
    rest = separator == rest.npos ? std::u16string_view() : rest.substr(separator + 1);
    if (separator != std::u16string_view::npos && rest.empty()) return unchanged;  // "a\\"
  }
  return std::u16string(ordinary);
}

std::optional<std::u16string> parent_folder(std::u16string_view path) {
  const std::size_t root = root_length(path);
  std::size_t end = path.size();
  while (end > root && path[end - 1] == u'\\') --end;
  if (end <= root) return std::nullopt;
  std::size_t separator = path.rfind(u'\\', end - 1);
  if (separator == path.npos || separator < root) {
    if (root == 0) return std::nullopt;
    return std::u16string(path.substr(0, root));
  }
  return std::u16string(path.substr(0, separator));
}

std::u16string quote_argument(std::u16string_view argument) {
  if (!argument.empty() && argument.find_first_of(u" \t\n\v\"") == argument.npos)
    return std::u16string(argument);
  std::u16string quoted = u"\"";
  std::size_t backslashes = 0;
  for (char16_t c : argument) {
    if (c == u'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled, and the quote is escaped.
    if (c == u'"') quoted.append(backslashes + 1, u'\\');
    quoted.append(backslashes, u'\\');
    quoted += c;
    backslashes = 0;
  }
  // Backslashes before the closing quote are doubled.
  quoted.append(backslashes * 2, u'\\');
  quoted += u'"';
  return quoted;
}

}  // namespace corvanta::opener::windows_path_rules
