#pragma once
// COM on the calling thread and the shell's item lists, released in every case.
#include <windows.h>

#include <shlobj.h>

#include <memory>
#include <string>
#include <type_traits>

namespace corvanta::opener::windows {

// CoInitialize(NULL) for the life of the object; its result is ignored, and a successful
// initialisation is balanced on the way out.
class ComApartment {
 public:
  ComApartment() : initialised_(SUCCEEDED(CoInitialize(nullptr))) {}
  ~ComApartment() {
    if (initialised_) CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  bool initialised_;
};

struct ItemListFree {
  void operator()(std::remove_pointer_t<PIDLIST_ABSOLUTE>* list) const { ILFree(list); }
};
using ItemList = std::unique_ptr<std::remove_pointer_t<PIDLIST_ABSOLUTE>, ItemListFree>;

// The shell's item list for a path; null when the shell cannot make one.
inline ItemList item_list(const std::wstring& path) {
  return ItemList(ILCreateFromPathW(path.c_str()));
}

}  // namespace corvanta::opener::windows
