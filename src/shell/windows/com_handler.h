// A COM object that answers one WebView2 callback interface with a C++
// function: WebView2's completion and event handlers are all of the form
// `HRESULT Invoke(args...)`. Reference counted as COM expects; WebView2 keeps
// it while it may still call.
#pragma once

// windows.h first, in a block of its own: the other system headers need it.
#include <windows.h>

#include <unknwn.h>

#include <atomic>
#include <functional>
#include <utility>

namespace sheetlark::win {

template <class Interface, class... Args>
class ComHandler final : public Interface {
 public:
  ComHandler(const IID& iid, std::function<HRESULT(Args...)> function) : iid_(iid), function_(std::move(function)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, iid_)) {
      *object = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE Invoke(Args... args) override { return function_(args...); }

 private:
  const IID& iid_;
  std::function<HRESULT(Args...)> function_;
  std::atomic<ULONG> references_{1};
};

// Owns one reference of a COM object.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(const ComPtr& other) : pointer_(other.pointer_) {
    if (pointer_) pointer_->AddRef();
  }
  ComPtr(ComPtr&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(pointer_, other.pointer_);
    return *this;
  }
  ~ComPtr() {
    if (pointer_) pointer_->Release();
  }
  // Takes a reference that the caller already holds.
  static ComPtr adopt(T* pointer) {
    ComPtr out;
    out.pointer_ = pointer;
    return out;
  }
  // Adds a reference of its own.
  static ComPtr share(T* pointer) {
    if (pointer) pointer->AddRef();
    return adopt(pointer);
  }
  T* get() const { return pointer_; }
  T* operator->() const { return pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }
  // For calls that hand out a new reference through an out-parameter.
  T** put() {
    *this = ComPtr();
    return &pointer_;
  }
  template <class U>
  ComPtr<U> query(const IID& iid) const {
    ComPtr<U> out;
    if (pointer_) pointer_->QueryInterface(iid, reinterpret_cast<void**>(out.put()));
    return out;
  }

 private:
  T* pointer_ = nullptr;
};

// A new handler holding one reference, which the caller hands to WebView2 and
// then releases (ComPtr::adopt does both).
template <class Interface, class... Args, class Function>
ComPtr<Interface> make_handler(const IID& iid, Function function) {
  return ComPtr<Interface>::adopt(
      new ComHandler<Interface, Args...>(iid, std::function<HRESULT(Args...)>(std::move(function))));
}

}  // namespace sheetlark::win
