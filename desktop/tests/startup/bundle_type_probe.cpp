// Prints this executable's package format as the "bundle_type" command answers it.
#include <cstdio>

#include "settings/bundle_type.hpp"

int main() {
  auto type = corvanta::current_bundle_type();
  std::puts(type ? type->c_str() : "null");
}
