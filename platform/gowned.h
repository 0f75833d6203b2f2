// Sole ownership of one GLib value: `GOwned<T>` releases it once, when the
// handle goes, with the release that belongs to T. A type without an entry
// below does not compile, so no value is dropped with the wrong call.
#pragma once
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <memory>

namespace kelvara::platform {

template <typename T>
struct GRelease;

#define KELVARA_G_RELEASE(Type, release)           \
  template <>                                      \
  struct GRelease<Type> {                          \
    void operator()(Type* p) const { release(p); } \
  };

KELVARA_G_RELEASE(gchar, g_free)
KELVARA_G_RELEASE(GError, g_error_free)
KELVARA_G_RELEASE(GBytes, g_bytes_unref)
KELVARA_G_RELEASE(GVariant, g_variant_unref)
KELVARA_G_RELEASE(GList, g_list_free)  // the list only, not its items
KELVARA_G_RELEASE(WebKitUserScript, webkit_user_script_unref)
KELVARA_G_RELEASE(WebKitApplicationInfo, webkit_application_info_unref)

KELVARA_G_RELEASE(GAppLaunchContext, g_object_unref)
KELVARA_G_RELEASE(GDBusConnection, g_object_unref)
KELVARA_G_RELEASE(GInputStream, g_object_unref)
KELVARA_G_RELEASE(GdkPixbuf, g_object_unref)
KELVARA_G_RELEASE(GdkPixbufLoader, g_object_unref)
KELVARA_G_RELEASE(JSCValue, g_object_unref)
KELVARA_G_RELEASE(SoupServerMessage, g_object_unref)
KELVARA_G_RELEASE(WebKitURISchemeResponse, g_object_unref)
KELVARA_G_RELEASE(WebKitUserContentManager, g_object_unref)
KELVARA_G_RELEASE(WebKitWebsiteDataManager, g_object_unref)

#undef KELVARA_G_RELEASE

template <typename T>
using GOwned = std::unique_ptr<T, GRelease<T>>;

// Takes the reference (or the allocation) that `p` carries.
template <typename T>
GOwned<T> adopt(T* p) {
  return GOwned<T>(p);
}

// An out-parameter that lands in a handle at the end of the statement:
// `f(..., out(error))`.
template <typename T>
class GOut {
 public:
  explicit GOut(GOwned<T>& owner) : owner_(owner) {}
  GOut(const GOut&) = delete;
  GOut& operator=(const GOut&) = delete;
  ~GOut() { owner_.reset(raw_); }
  operator T**() { return &raw_; }

 private:
  GOwned<T>& owner_;
  T* raw_ = nullptr;
};

template <typename T>
GOut<T> out(GOwned<T>& owner) {
  owner.reset();
  return GOut<T>(owner);
}

}  // namespace kelvara::platform
