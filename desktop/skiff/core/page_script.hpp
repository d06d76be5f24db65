#pragma once
// What the shell writes into pages: JSON values, and the scripts that hand a value to a page
// callback.
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace skiff {

// The value as JSON text; text that is not UTF-8 (a file name, say) is written with U+FFFD in
// place of each ill-formed sequence instead of failing.
std::string write_page_json(const nlohmann::json& value);

// The script that runs the page callback `id` with `value` (a script expression), but only in
// the document whose id is `document`: a document loaded since then has another id and ignores
// it.
std::string run_callback_script(std::string_view document, std::uint32_t id,
                                std::string_view value);

}  // namespace skiff
