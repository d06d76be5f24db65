#include "skiff/core/page_script.hpp"

#include "skiff/core/names.hpp"

namespace skiff {

std::string write_page_json(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string run_callback_script(std::string_view document, std::uint32_t id,
                                std::string_view value) {
  const std::string internals = "window." + std::string(names::kInternalsGlobal);
  return internals + ".documentId === " + write_page_json(std::string(document)) + " && " +
         internals + ".runCallback(" + std::to_string(id) + ", " + std::string(value) + ")";
}

}  // namespace skiff
