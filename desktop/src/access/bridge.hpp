#pragma once
// The page bridge: the admission check and its two transports.
namespace corvanta::access {

class Bridge;

}  // namespace corvanta::access
