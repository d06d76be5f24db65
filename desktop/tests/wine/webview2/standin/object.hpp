#pragma once
// The IUnknown of the stand-in's objects: answers IUnknown and the ids the object lists, and
// records references counted off the window thread.
#include <windows.h>

#include <atomic>
#include <initializer_list>
#include <string>

namespace standin {

// The runtime's objects belong to the thread that created the environment, the host's window
// thread: a reference counted on another thread is recorded ("off_thread_reference").
void set_window_thread();
void check_reference_thread(const char* method);

template <class Interface>
class Object : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(id, IID_IUnknown) && !answers(id)) return E_NOINTERFACE;
    *out = static_cast<Interface*>(this);
    this->AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override {
    check_reference_thread("AddRef");
    return ++references_;
  }
  ULONG STDMETHODCALLTYPE Release() override {
    check_reference_thread("Release");
    ULONG left = --references_;
    if (left == 0) {
      last_release();
      delete this;
    }
    return left;
  }

 protected:
  virtual ~Object() = default;
  virtual bool answers(REFIID) const { return false; }
  virtual void last_release() {}

 private:
  std::atomic<ULONG> references_{1};
};

inline bool is_one_of(REFIID id, std::initializer_list<GUID> ids) {
  for (const GUID& candidate : ids) {
    if (IsEqualIID(id, candidate)) return true;
  }
  return false;
}

std::string utf8(const wchar_t* text);
LPWSTR task_copy(const std::string& text);

}  // namespace standin
