#include "lib.hpp"

int main() { corvanta::run(); }
