#pragma once
// Decoding a command's named arguments from the call's body, with the shell's error texts:
// "invalid args `url` for command `open_url`: command open_url missing required key url".
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "skiff/core/plugin.hpp"
#include "skiff/core/result.hpp"

namespace skiff {

std::string invalid_args_text(std::string_view argument, std::string_view command,
                              std::string_view reason);

namespace detail {
// The argument's JSON value (null when absent and `optional`), or the refusal text.
Result<const nlohmann::json*> find_argument(const Invocation& invocation, std::string_view name,
                                            bool optional);
// The JSON reader's message for a type mismatch, without its internal prefix.
std::string type_error_text(const nlohmann::json::exception& error);

// For an integer argument, refuses a number outside the type: the JSON reader would wrap -1
// into a huge unsigned value and cut 1.5 down to 1 without a word.
template <class T>
Result<> integer_in_range(const nlohmann::json& value) {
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
      return {};  // not a number: the reader's own type error follows
    }
    if (!fits)
      return Failure{"invalid value: " + value.dump() + ", expected an integer from " +
                     std::to_string(Limits::min()) + " to " + std::to_string(Limits::max())};
  }
  return {};
}

// The value read as T, or the refusal text naming the argument and the command.
template <class T>
Result<T> read_argument(const Invocation& invocation, std::string_view name,
                        const nlohmann::json& value) {
  if (auto in_range = integer_in_range<T>(value); !in_range)
    return Failure{invalid_args_text(name, invocation.command, in_range.error())};
  try {
    return value.get<T>();
  } catch (const nlohmann::json::exception& e) {
    return Failure{invalid_args_text(name, invocation.command, type_error_text(e))};
  }
}
}  // namespace detail

// A required argument.
template <class T>
Result<T> decode_arg(const Invocation& invocation, std::string_view name) {
  auto found = detail::find_argument(invocation, name, false);
  if (!found) return Failure{std::move(found).error()};
  return detail::read_argument<T>(invocation, name, **found);
}

// An optional argument: absent and null both give an empty optional.
template <class T>
Result<std::optional<T>> decode_optional_arg(const Invocation& invocation, std::string_view name) {
  auto found = detail::find_argument(invocation, name, true);
  if (!found) return Failure{std::move(found).error()};
  if (!*found || (*found)->is_null()) return std::optional<T>();
  auto value = detail::read_argument<T>(invocation, name, **found);
  if (!value) return Failure{std::move(value).error()};
  return std::optional<T>(*std::move(value));
}

}  // namespace skiff
