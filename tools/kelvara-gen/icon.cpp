/*
 * Loads a PNG with gdk-pixbuf and ensures it has an alpha channel. It then requires 32x32 with
 * four 8-bit channels and copies the pixels row by row into a packed 4096-byte array.
 */
#include "icon.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstring>

#include "gen_error.h"

namespace kgen {

std::array<std::uint8_t, 4096> decode_icon(const std::filesystem::path& png) {
  GError* error = nullptr;
  GdkPixbuf* loaded = gdk_pixbuf_new_from_file(png.c_str(), &error);
  if (!loaded) {
    std::string why = error ? error->message : "unknown error";
    g_clear_error(&error);
    throw GenError("cannot decode " + png.string() + ": " + why);
  }
  GdkPixbuf* rgba = gdk_pixbuf_add_alpha(loaded, FALSE, 0, 0, 0);  // a copy either way
  // The original is released at once; only the RGBA copy is used from here on, and every later
  // path must unref it.
  g_object_unref(loaded);
  if (!rgba) throw GenError("cannot add alpha to " + png.string());
  const int w = gdk_pixbuf_get_width(rgba), h = gdk_pixbuf_get_height(rgba);
  if (w != 32 || h != 32 || gdk_pixbuf_get_bits_per_sample(rgba) != 8 ||
      gdk_pixbuf_get_n_channels(rgba) != 4) {
    g_object_unref(rgba);
    throw GenError(png.string() + " is not a 32x32 picture with 8-bit channels");
  }
  std::array<std::uint8_t, 4096> out{};
  const guchar* pixels = gdk_pixbuf_read_pixels(rgba);
  const int stride = gdk_pixbuf_get_rowstride(rgba);
  // Rows go one at a time because the rowstride may exceed the 32*4 = 128 bytes of pixel data; the
  // output is packed at 128 bytes per row, 32 rows making 4096.
  for (int y = 0; y < 32; ++y) std::memcpy(out.data() + y * 128, pixels + y * stride, 128);
  g_object_unref(rgba);
  return out;
}

}  // namespace kgen
