#include "skiff/win32/os_version.hpp"

#include <windows.h>

namespace skiff::win32 {

namespace {
using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
}  // namespace

WindowsVersion windows_version() {
  static const WindowsVersion version = [] {
    auto rtl_get_version = reinterpret_cast<RtlGetVersionFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    if (!rtl_get_version || rtl_get_version(&info) != 0) return WindowsVersion{};
    return WindowsVersion{info.dwMajorVersion, info.dwMinorVersion, info.dwBuildNumber};
  }();
  return version;
}

}  // namespace skiff::win32
