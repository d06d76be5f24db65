#include "updates/restart.hpp"

namespace corvanta::updates {

namespace {

// Longer than any page address of the ERP; a longer file is not one the client wrote.
constexpr std::size_t kLongestAddress = 8192;

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<skiff::Url> page_to_resume(std::string_view saved, const skiff::Url& start) {
  saved = trimmed(saved);
  if (saved.empty() || saved.size() > kLongestAddress) return std::nullopt;
  auto page = skiff::Url::parse(saved);
  if (!page || !page->username().empty() || !page->password().empty()) return std::nullopt;
  if (page->origin() != start.origin() || page->origin() == "null") return std::nullopt;
  return *std::move(page);
}

std::optional<InstalledUpdate> installed_update(std::string_view installing,
                                                const SemVer& running) {
  auto version = parse_semver(trimmed(installing));
  if (!version) return std::nullopt;
  if (compare_precedence(running, *version) >= 0)
    return InstalledUpdate{true, "Corvanta ERP " + running.to_string() +
                                     " is installed: the update to " + version->to_string() +
                                     " went through"};
  return InstalledUpdate{false, "the update to Corvanta ERP " + version->to_string() +
                                    " was not installed (still " + running.to_string() +
                                    "); the installer's log is %TEMP%\\corvanta-erp-setup.log"};
}

}  // namespace corvanta::updates
