// Semantic versions: any text either parses or is refused with a reason, and a parsed version
// prints back to a text that parses to the same version.
#include <string>

#include "invariant.hpp"
#include "settings/semver.hpp"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  using namespace corvanta::fuzz;
  const std::string_view text = as_text(data, size);
  auto version = corvanta::parse_semver(text);
  if (!version) {
    require(!version.error().empty(), "a refused version has a reason", text);
    return 0;
  }
  const std::string printed = version->to_string();
  require(printed == text, "a parsed version prints back as its text", printed);
  auto again = corvanta::parse_semver(printed);
  require(again && *again == *version, "a printed version parses to itself", printed);
  return 0;
}
