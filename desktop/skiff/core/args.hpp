#pragma once
// Decoding a command's named arguments from the call's body, with the shell's error texts:
// "invalid args `url` for command `open_url`: command open_url missing required key url".
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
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

// For an integer argument, the refusal of a number outside the type: the JSON reader would
// wrap -1 into a huge unsigned value and cut 1.5 down to 1 without a word.
template <class T>
std::optional<std::string> integer_refusal(const nlohmann::json& value) {
  if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
    using Limits = std::numeric_limits<T>;
    bool fits = false;
    if (value.is_number_unsigned()) {
      fits = value.get<std::uint64_t>() <= static_cast<std::uint64_t>(Limits::max());
    } else if (value.is_number_integer()) {
      const auto number = value.get<std::int64_t>();
      fits = number >= 0
                 ? static_cast<std::uint64_t>(number) <= static_cast<std::uint64_t>(Limits::max())
                 : Limits::is_signed && number >= static_cast<std::int64_t>(Limits::min());
    } else if (!value.is_number_float()) {
      return std::nullopt;  // not a number: the reader's own type error follows
    }
    if (!fits)
      return "invalid value: " + value.dump() + ", expected an integer from " +
             std::to_string(Limits::min()) + " to " + std::to_string(Limits::max());
  }
  return std::nullopt;
}
}  // namespace detail

// A decoded argument, or the refusal text. Not a variant: for a text argument the value and
// the refusal would both be strings, and a variant could not tell them apart.
template <class T>
struct Decoded {
  std::optional<T> value;  // set when decoding succeeded
  std::string error;       // the refusal text otherwise

  explicit operator bool() const { return value.has_value(); }
  T& operator*() { return *value; }
  const T& operator*() const { return *value; }
  T* operator->() { return &*value; }
  const T* operator->() const { return &*value; }
};

// A required argument.
template <class T>
Decoded<T> decode_arg(const Invocation& invocation, std::string_view name) {
  auto found = detail::find_argument(invocation, name, false);
  if (auto* error = std::get_if<std::string>(&found)) return {std::nullopt, std::move(*error)};
  const nlohmann::json& value = *std::get<const nlohmann::json*>(found);
  if (auto refusal = detail::integer_refusal<T>(value))
    return {std::nullopt, invalid_args_text(name, invocation.command, *refusal)};
  try {
    return {value.get<T>(), {}};
  } catch (const nlohmann::json::exception& e) {
    return {std::nullopt, invalid_args_text(name, invocation.command, detail::type_error_text(e))};
  }
}

// An optional argument: absent and null both give an empty optional.
template <class T>
Decoded<std::optional<T>> decode_optional_arg(const Invocation& invocation, std::string_view name) {
  auto found = detail::find_argument(invocation, name, true);
  if (auto* error = std::get_if<std::string>(&found)) return {std::nullopt, std::move(*error)};
  const nlohmann::json* value = std::get<const nlohmann::json*>(found);
  if (!value || value->is_null()) return {std::optional<T>(), {}};
  if (auto refusal = detail::integer_refusal<T>(*value))
    return {std::nullopt, invalid_args_text(name, invocation.command, *refusal)};
  try {
    return {std::optional<T>(value->get<T>()), {}};
  } catch (const nlohmann::json::exception& e) {
    return {std::nullopt, invalid_args_text(name, invocation.command, detail::type_error_text(e))};
  }
}

}  // namespace skiff
