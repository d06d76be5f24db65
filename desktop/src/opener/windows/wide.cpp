#include "opener/windows/wide.hpp"

namespace corvanta::opener::windows {

std::u16string to_u16(std::wstring_view wide) {
  return {wide.begin(), wide.end()};
}

std::wstring from_u16(std::u16string_view text) {
  return {text.begin(), text.end()};
}

}  // namespace corvanta::opener::windows
