/*
 * Releases a reference on the main thread. Called there, unref runs at once; otherwise the object
 * and its unref are queued to an idle callback, and the source's destroy notify deletes the
 * Pending record.
 */
#include "platform/gref.h"

#include "platform/shell.h"

namespace kelvara::platform {

namespace {
struct Pending {
  gpointer object;
  void (*unref)(gpointer);
};
}  // namespace

void release_on_main(gpointer object, void (*unref)(gpointer)) {
  if (!object) return;
  if (Shell::get().on_main_thread()) {
    unref(object);
    return;
  }
  auto* pending = new Pending{object, unref};
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        auto* p = static_cast<Pending*>(data);
        p->unref(p->object);
        return G_SOURCE_REMOVE;
      },
      pending, [](gpointer data) { delete static_cast<Pending*>(data); });
}

}  // namespace kelvara::platform
