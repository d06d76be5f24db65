#include "skiff/core/plugins/builtin.hpp"

namespace skiff {

std::vector<std::shared_ptr<Plugin>> builtin_plugins() { return {}; }

}  // namespace skiff
