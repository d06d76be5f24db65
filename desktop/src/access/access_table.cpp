#include "access/access_table.hpp"
