#include "updates/windows/installer_launch.hpp"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "skiff/core/os_error.hpp"

namespace corvanta::updates::windows {

namespace {

struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using OwnedHandle = std::unique_ptr<void, HandleCloser>;

struct AttributeListDeleter {
  void operator()(LPPROC_THREAD_ATTRIBUTE_LIST list) const { DeleteProcThreadAttributeList(list); }
};

}  // namespace

skiff::Result<> launch_installer_after_exit(const std::wstring& installer, bool relaunch) {
  HANDLE self = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &self,
                       SYNCHRONIZE, TRUE, 0))
    return skiff::Failure{"this process's handle cannot be passed on: " +
                          skiff::last_os_error_text()};
  OwnedHandle inherited(self);

  SIZE_T list_size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &list_size);
  std::vector<unsigned char> list_memory(list_size);
  auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list_memory.data());
  if (!InitializeProcThreadAttributeList(list, 1, 0, &list_size))
    return skiff::Failure{"the installer's start cannot be prepared: " +
                          skiff::last_os_error_text()};
  std::unique_ptr<_PROC_THREAD_ATTRIBUTE_LIST, AttributeListDeleter> owned_list(list);
  if (!UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, &self, sizeof self,
                                 nullptr, nullptr))
    return skiff::Failure{"the installer's start cannot be prepared: " +
                          skiff::last_os_error_text()};

  // The installer's file lies in the updates folder under a name of ours: no quote in it.
  std::wstring command = L"\"" + installer + L"\" /S /UPDATE=" +
                         std::to_wstring(reinterpret_cast<std::uintptr_t>(self));
  if (relaunch) command += L" /RELAUNCH";
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.lpAttributeList = list;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(installer.c_str(), command.data(), nullptr, nullptr, TRUE,
                      EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr, &startup.StartupInfo,
                      &started))
    return skiff::Failure{"the installer did not start: " + skiff::last_os_error_text()};
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  return {};
}

}  // namespace corvanta::updates::windows
