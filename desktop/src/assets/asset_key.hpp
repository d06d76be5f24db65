#pragma once
// Asset keys: "/" followed by a file's path segments joined with "/".
#include <string>
#include <string_view>

namespace corvanta::assets {

// The key a requested name is looked up under: "/" and backslash both separate segments, empty
// and "." segments are dropped, and ".." segments are kept, so a name that climbs out of the
// frontend folder matches no stored key.
std::string asset_key_for(std::string_view name);

}  // namespace corvanta::assets
