#include "assets/asset_store.hpp"
