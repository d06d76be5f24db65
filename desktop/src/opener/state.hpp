#pragma once
// The link opener's state: made once by the plug-in's setup step from the plug-in's settings,
// then shared read-only by every command.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "skiff/core/result.hpp"

namespace corvanta::opener {

struct OpenerState {
  // Whether "*", "?" and classes of path patterns leave a leading "." to a literal "."; unset
  // means the opener's default (see scope.cpp).
  std::optional<bool> require_literal_leading_dot;
};

// Reads the state from the plug-in's settings object (null when the application gives none);
// a malformed settings object gives the reason.
skiff::Result<OpenerState> read_state(const nlohmann::json& settings);

}  // namespace corvanta::opener
