#pragma once
// Decoding a command's named arguments from the call's body, with the shell's error texts:
// "invalid args `url` for command `open_url`: command open_url missing required key url".
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "skiff/core/plugin.hpp"

namespace skiff {

std::string invalid_args_text(std::string_view argument, std::string_view command,
                              std::string_view reason);

namespace detail {
// The argument's JSON value, nothing when absent, or the error text.
std::variant<const nlohmann::json*, std::string> find_argument(const Invocation& invocation,
                                                               std::string_view name,
                                                               bool optional);
// The JSON reader's message for a type mismatch, without its internal prefix.
std::string type_error_text(const nlohmann::json::exception& error);
}  // namespace detail

// A required argument: the value, or the refusal text.
template <class T>
std::variant<T, std::string> decode_arg(const Invocation& invocation, std::string_view name) {
  auto found = detail::find_argument(invocation, name, false);
  if (auto* error = std::get_if<std::string>(&found)) return std::move(*error);
  try {
    return std::get<const nlohmann::json*>(found)->get<T>();
  } catch (const nlohmann::json::exception& e) {
    return invalid_args_text(name, invocation.command, detail::type_error_text(e));
  }
}

// An optional argument: absent and null both give nothing.
template <class T>
std::variant<std::optional<T>, std::string> decode_optional_arg(const Invocation& invocation,
                                                                std::string_view name) {
  auto found = detail::find_argument(invocation, name, true);
  if (auto* error = std::get_if<std::string>(&found)) return std::move(*error);
  const nlohmann::json* value = std::get<const nlohmann::json*>(found);
  if (!value || value->is_null()) return std::optional<T>();
  try {
    return std::optional<T>(value->get<T>());
  } catch (const nlohmann::json::exception& e) {
    return invalid_args_text(name, invocation.command, detail::type_error_text(e));
  }
}

}  // namespace skiff
