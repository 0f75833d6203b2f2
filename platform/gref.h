// Owning references to GObjects and boxed values that may be dropped on any
// thread: the last release always happens on the main thread.
#pragma once
#include <glib-object.h>

#include <memory>

namespace kelvara::platform {

// Drops `object` with `unref` now when on the main thread, else from an idle
// callback there.
void release_on_main(gpointer object, void (*unref)(gpointer));

template <typename T>
std::shared_ptr<T> shared_ref(T* object, void (*ref)(gpointer), void (*unref)(gpointer)) {
  ref(object);
  return std::shared_ptr<T>(object, [unref](T* o) { release_on_main(o, unref); });
}

template <typename T>
std::shared_ptr<T> shared_gobject(T* object) {
  return shared_ref(
      object, [](gpointer o) { g_object_ref(o); }, [](gpointer o) { g_object_unref(o); });
}

}  // namespace kelvara::platform
