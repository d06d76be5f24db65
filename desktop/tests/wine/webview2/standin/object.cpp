#include "object.hpp"

#include "record.hpp"

namespace standin {

namespace {
std::atomic<DWORD> window_thread{0};
}  // namespace

void set_window_thread() {
  window_thread = GetCurrentThreadId();
}

void check_reference_thread(const char* method) {
  if (GetCurrentThreadId() != window_thread) {
    record({{"event", "off_thread_reference"}, {"method", method}});
  }
}

std::string utf8(const wchar_t* text) {
  if (!text || !*text) return {};
  int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string result(std::size_t(length - 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), length, nullptr, nullptr);
  return result;
}

std::wstring wide(const std::string& text) {
  if (text.empty()) return {};
  int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
  std::wstring result(std::size_t(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), result.data(), length);
  return result;
}

LPWSTR task_copy(const std::string& text) {
  std::wstring copy = wide(text);
  auto* out = static_cast<LPWSTR>(CoTaskMemAlloc((copy.size() + 1) * sizeof(wchar_t)));
  copy.copy(out, copy.size());
  out[copy.size()] = L'\0';
  return out;
}

}  // namespace standin
