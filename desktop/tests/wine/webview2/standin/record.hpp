#pragma once
// What the stand-in runtime saw and did, in order: one JSON object per entry. Kept in memory for
// tests in the same process and, when SKIFF_STANDIN_RECORD names a file, appended to it line by
// line for tests that watch a separate program.
#include <nlohmann/json.hpp>

#include <string>

namespace standin {

void record(nlohmann::json entry);
// Every entry so far, as a JSON array.
std::string record_text();

}  // namespace standin
