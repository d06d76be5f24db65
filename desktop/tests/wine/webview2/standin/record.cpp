#include "record.hpp"

#include <windows.h>

#include <cstdio>
#include <mutex>
#include <vector>

namespace standin {

namespace {

std::mutex mutex;
std::vector<nlohmann::json> entries;

std::FILE* record_file() {
  static std::FILE* file = [] {
    wchar_t path[MAX_PATH];
    DWORD length = GetEnvironmentVariableW(L"SKIFF_STANDIN_RECORD", path, MAX_PATH);
    return length && length < MAX_PATH ? _wfopen(path, L"ab") : nullptr;
  }();
  return file;
}

}  // namespace

void record(nlohmann::json entry) {
  std::lock_guard lock(mutex);
  if (std::FILE* file = record_file()) {
    std::string line = entry.dump() + "\n";
    std::fwrite(line.data(), 1, line.size(), file);
    std::fflush(file);
  }
  entries.push_back(std::move(entry));
}

std::string record_text() {
  std::lock_guard lock(mutex);
  return nlohmann::json(entries).dump();
}

}  // namespace standin
