// Linked into a test build of the program: thread creation refuses stack reservations of 8 MiB
// and more, as a system short of address space does, and passes every other request to the
// system. The program's calls reach CreateThread through its import slot, which this defines.
#include <windows.h>

namespace {

constexpr SIZE_T kRefusedReservation = SIZE_T(8) << 20;

HANDLE WINAPI create_thread_refusing_large_stacks(SECURITY_ATTRIBUTES* security, SIZE_T stack,
                                                  LPTHREAD_START_ROUTINE start, void* parameter,
                                                  DWORD flags, DWORD* thread_id) {
  if (stack >= kRefusedReservation) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  static const auto system_create_thread = reinterpret_cast<decltype(&CreateThread)>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "CreateThread")));
  return system_create_thread(security, stack, start, parameter, flags, thread_id);
}

}  // namespace

extern "C" {
decltype(&CreateThread) __imp_CreateThread = create_thread_refusing_large_stacks;
}
