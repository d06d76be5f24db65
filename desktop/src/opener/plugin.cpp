#include "opener/plugin.hpp"
