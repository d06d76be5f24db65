#include "skiff/core/os_error.hpp"

namespace skiff {

std::string os_error_text(OsErrorCode code) {
  return os_error_message(code) + " (os error " + std::to_string(code) + ")";
}

std::string last_os_error_text() {
  return os_error_text(last_os_error());
}

}  // namespace skiff
