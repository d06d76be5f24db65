#pragma once

#include <windows.h>

#include <commctrl.h>

namespace skiff::win32 {

using TaskDialogIndirectFn = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

// TaskDialogIndirect exists only in version 6 of the common controls, which the program's
// manifest selects; it is looked up at run time so that a missing dependency cannot keep the
// program from starting. Null where it cannot be found.
inline TaskDialogIndirectFn find_task_dialog() {
  HMODULE controls = LoadLibraryExW(L"comctl32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!controls) return nullptr;
  return reinterpret_cast<TaskDialogIndirectFn>(
      reinterpret_cast<void*>(GetProcAddress(controls, "TaskDialogIndirect")));
}

}  // namespace skiff::win32
