#pragma once
// Owning reference to a GObject: unreferenced when it goes out of scope.
#include <glib-object.h>

#include <memory>

namespace skiff::gtk {

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

template <typename T>
using GObjectRef = std::unique_ptr<T, GObjectUnref>;

// Takes over a reference the caller already owns (a "transfer full" return value).
template <typename T>
GObjectRef<T> adopt(T* object) {
  return GObjectRef<T>(object);
}

// Adds a reference of our own to an object we were lent.
template <typename T>
GObjectRef<T> retain(T* object) {
  return GObjectRef<T>(static_cast<T*>(g_object_ref(object)));
}

}  // namespace skiff::gtk
