#include "opener/state.hpp"

namespace corvanta::opener {

skiff::Result<OpenerState> read_state(const nlohmann::json& settings) {
  OpenerState state;
  if (settings.is_null()) return state;
  if (!settings.is_object()) return skiff::Failure{"the opener's settings must be an object"};
  auto dot = settings.find("requireLiteralLeadingDot");
  if (dot != settings.end() && !dot->is_null()) {
    if (!dot->is_boolean())
      return skiff::Failure{"the opener's setting requireLiteralLeadingDot must be a boolean"};
    state.require_literal_leading_dot = dot->get<bool>();
  }
  return state;
}

}  // namespace corvanta::opener
