// Small RAII and threading helpers over GLib for the GTK shell.
#pragma once

#include <glib-object.h>

#include <functional>
#include <memory>
#include <utility>

namespace sheetlark::gtk {

// Owns one reference to a GObject.
template <class T>
class GObjectRef {
 public:
  GObjectRef() = default;
  // Takes over a reference the caller already owns (a "transfer full" result).
  static GObjectRef adopt(T* object) {
    GObjectRef ref;
    ref.object_ = object;
    return ref;
  }
  // Adds a reference of its own.
  static GObjectRef share(T* object) { return adopt(object ? static_cast<T*>(g_object_ref(object)) : nullptr); }

  GObjectRef(const GObjectRef& other) : GObjectRef(share(other.object_)) {}
  GObjectRef(GObjectRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  GObjectRef& operator=(GObjectRef other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~GObjectRef() {
    if (object_) g_object_unref(object_);
  }

  T* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  T* object_ = nullptr;
};

struct GFreeDeleter {
  void operator()(void* p) const { g_free(p); }
};
using GCharPtr = std::unique_ptr<char, GFreeDeleter>;

struct GStrvDeleter {
  void operator()(char** p) const { g_strfreev(p); }
};
using GStrvPtr = std::unique_ptr<char*, GStrvDeleter>;

// Runs `task` on the main thread's event loop. Callable from any thread.
// g_idle_add_full always queues, unlike g_main_context_invoke, which runs
// the task at once when the calling thread can own the context.
void post_to_main(std::function<void()> task);

}  // namespace sheetlark::gtk
