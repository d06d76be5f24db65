#pragma once
// Small COM helpers: an owning interface pointer, an owned CoTaskMem string, and the IUnknown
// part of the objects we hand to the runtime (handlers, options).
#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <utility>

namespace skiff::win32::webview2 {

template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  // Takes a reference the caller already owns.
  static ComPtr adopt(T* raw) {
    ComPtr result;
    result.ptr_ = raw;
    return result;
  }
  // Adds a reference of its own.
  static ComPtr share(T* raw) {
    if (raw) raw->AddRef();
    return adopt(raw);
  }
  ComPtr(const ComPtr& other) : ptr_(other.ptr_) {
    if (ptr_) ptr_->AddRef();
  }
  ComPtr(ComPtr&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(ptr_, other.ptr_);
    return *this;
  }
  ~ComPtr() { reset(); }

  void reset() {
    if (auto* old = std::exchange(ptr_, nullptr)) old->Release();
  }
  T* get() const { return ptr_; }
  T* operator->() const { return ptr_; }
  T& operator*() const { return *ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }
  // For out-parameters: releases what it holds and gives the slot.
  T** put() {
    reset();
    return &ptr_;
  }

  // The same object through another of its interfaces, or empty when it has none.
  template <class U>
  ComPtr<U> query() const {
    ComPtr<U> other;
    if (ptr_) ptr_->QueryInterface(U::iid, reinterpret_cast<void**>(other.put()));
    return other;
  }

 private:
  T* ptr_ = nullptr;
};

// A string the runtime allocated with CoTaskMemAlloc.
class CoTaskString {
 public:
  CoTaskString() = default;
  CoTaskString(const CoTaskString&) = delete;
  CoTaskString& operator=(const CoTaskString&) = delete;
  ~CoTaskString() { CoTaskMemFree(text_); }
  LPWSTR* put() {
    CoTaskMemFree(std::exchange(text_, nullptr));
    return &text_;
  }
  std::wstring str() const { return text_ ? std::wstring(text_) : std::wstring(); }

 private:
  LPWSTR text_ = nullptr;
};

// A copy of `text` in CoTaskMem, as the runtime expects from getters of our objects.
LPWSTR co_task_copy(const std::wstring& text);

// The IUnknown of an object of ours offering the interfaces `Interfaces` (each names its iid).
// Created with one reference; deleted when the last one is released.
template <class First, class... Rest>
class ComObject : public First, public Rest... {
 public:
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
    if (!out) return E_POINTER;
    *out = find(id);
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  ComObject() = default;
  virtual ~ComObject() = default;

 private:
  void* find(REFIID id) {
    if (IsEqualIID(id, IID_IUnknown)) return static_cast<First*>(this);
    void* found = nullptr;
    ((IsEqualIID(id, First::iid) && (found = static_cast<First*>(this))) || ... ||
     (IsEqualIID(id, Rest::iid) && (found = static_cast<Rest*>(this))));
    return found;
  }

  std::atomic<ULONG> references_{1};
};

namespace detail {
template <class Method>
struct InvokeSignature;
template <class Interface, class... Args>
struct InvokeSignature<HRESULT (STDMETHODCALLTYPE Interface::*)(Args...)> {
  using Function = std::function<HRESULT(Args...)>;
  template <class Base>
  class Handler final : public ComObject<Base> {
   public:
    explicit Handler(Function function) : function_(std::move(function)) {}
    HRESULT STDMETHODCALLTYPE Invoke(Args... args) override { return function_(args...); }

   private:
    Function function_;
  };
};
}  // namespace detail

// A completion or event handler object whose Invoke calls `function`.
template <class Interface>
ComPtr<Interface> make_handler(
    typename detail::InvokeSignature<decltype(&Interface::Invoke)>::Function function) {
  using Handler =
      typename detail::InvokeSignature<decltype(&Interface::Invoke)>::template Handler<Interface>;
  return ComPtr<Interface>::adopt(new Handler(std::move(function)));
}

}  // namespace skiff::win32::webview2
