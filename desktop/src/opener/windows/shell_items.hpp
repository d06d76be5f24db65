#pragma once
// The shell's item lists, released in every case.
#include <windows.h>

#include <shlobj.h>

#include <memory>
#include <string>
#include <type_traits>

namespace corvanta::opener::windows {

struct ItemListFree {
  void operator()(std::remove_pointer_t<PIDLIST_ABSOLUTE>* list) const { ILFree(list); }
};
using ItemList = std::unique_ptr<std::remove_pointer_t<PIDLIST_ABSOLUTE>, ItemListFree>;

// The shell's item list for a path; null when the shell cannot make one.
inline ItemList item_list(const std::wstring& path) {
  return ItemList(ILCreateFromPathW(path.c_str()));
}

}  // namespace corvanta::opener::windows
