#include "skiff/win32/setup_failure.hpp"

#include <string>

#include "skiff/core/fatal.hpp"

namespace skiff::win32 {

void fail_setup(std::string_view error, std::source_location where) {
  fatal_stop("Failed to setup app: " + std::string(error), where);
}

}  // namespace skiff::win32
