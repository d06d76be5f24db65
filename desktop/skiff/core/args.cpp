#include "skiff/core/args.hpp"

namespace skiff {

std::string invalid_args_text(std::string_view argument, std::string_view command,
                              std::string_view reason) {
  return "invalid args `" + std::string(argument) + "` for command `" + std::string(command) +
         "`: " + std::string(reason);
}

namespace detail {

Result<const nlohmann::json*> find_argument(const Invocation& invocation, std::string_view name,
                                            bool optional) {
  const std::string& command = invocation.command;
  const auto* body = std::get_if<nlohmann::json>(&invocation.request.body);
  if (!body) {
    return Failure{invalid_args_text(name, command,
                                     "command " + command + " expected a value for key " +
                                         std::string(name) +
                                         " but the IPC call used a bytes payload")};
  }
  if (body->is_object()) {
    auto it = body->find(name);
    if (it != body->end()) return &*it;
  }
  if (optional) return static_cast<const nlohmann::json*>(nullptr);
  return Failure{invalid_args_text(
      name, command, "command " + command + " missing required key " + std::string(name))};
}

std::string type_error_text(const nlohmann::json::exception& error) {
  std::string_view text = error.what();
  // nlohmann prefixes "[json.exception.type_error.302] ".
  if (auto end = text.find("] "); !text.empty() && text.front() == '[' && end != text.npos)
    text.remove_prefix(end + 2);
  return std::string(text);
}

}  // namespace detail
}  // namespace skiff
