/*
 * Serves a JPEG scaled to fit a requested box. At size-prepared, the loader is told to decode at
 * the reduced size jpeg_decode_size gives. The embedded orientation is then applied, the picture
 * is scaled to exactly fitted_size, and it is re-encoded at quality 95, keeping any ICC profile.
 * The full size sent with the answer is the stored size, swapped for quarter turns. Methods other
 * than GET and HEAD fall through to serve_file; a missing box gives 400, and any decode or encode
 * failure gives 415.
 */
#include "platform/fitted_picture.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gowned.h"

namespace kelvara::platform {
namespace {

// Shared by decode and the size-prepared callback: box is the target, stored gets the file's
// dimensions, and refused is set when no decode size fits.
struct Sizing {
  PixelSize box;
  PixelSize stored;
  bool refused = false;
};

void on_size_prepared(GdkPixbufLoader* loader, int width, int height, gpointer data) {
  auto* sizing = static_cast<Sizing*>(data);
  sizing->stored = {width, height};
  auto at = jpeg_decode_size(sizing->stored, sizing->box);
  // Refused: the smallest scale until the reading stops.
  if (!at) sizing->refused = true;
  gdk_pixbuf_loader_set_size(loader, at ? at->w : 1, at ? at->h : 1);
}

// The picture at its decode size, as stored (not yet turned).
GOwned<GdkPixbuf> decode(int fd, Sizing& sizing) {
  GOwned<GdkPixbufLoader> loader = adopt(gdk_pixbuf_loader_new_with_type("jpeg", nullptr));
  if (!loader) return nullptr;
  g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(on_size_prepared), &sizing);
  std::vector<unsigned char> buffer(256 * 1024);
  bool good = true;
  // Reads at absolute offsets with pread, so the descriptor's position is neither used nor moved.
  // EINTR retries the same offset, while a read error or a refused size fails the decode.
  for (off_t at = 0; good && !sizing.refused;) {
    ssize_t n = ::pread(fd, buffer.data(), buffer.size(), at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      good = n == 0;
      break;
    }
    at += n;
    good = gdk_pixbuf_loader_write(loader.get(), buffer.data(), static_cast<gsize>(n), nullptr);
  }
  // Close always runs and finishes the pixbuf. The result counts only if reading, closing and
  // sizing all succeeded.
  good = gdk_pixbuf_loader_close(loader.get(), nullptr) && good && !sizing.refused;
  GdkPixbuf* pixbuf = good ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr;
  // The loader owns its pixbuf, so an extra reference is taken before the loader is released.
  return GOwned<GdkPixbuf>(pixbuf ? GDK_PIXBUF(g_object_ref(pixbuf)) : nullptr);
}

}  // namespace

HttpAnswer serve_fitted_picture(const FileRequest& request, std::optional<PixelSize> box) {
  if (request.method != "GET" && request.method != "HEAD") return serve_file(request);
  if (!box) return plain_answer(400, request);
  auto opened = open_served_file(request);
  if (!opened) return std::move(opened.error);

  Sizing sizing{*box, {}, false};
  GOwned<GdkPixbuf> stored = decode(opened->file->fd, sizing);
  if (!stored) return plain_answer(415, request);
  const char* option = gdk_pixbuf_get_option(stored.get(), "orientation");
  PixelSize full = sizing.stored;
  // A quarter-turn orientation swaps the sides, so a stored 4000×3000 becomes 3000×4000 before
  // fitting.
  if (option && turns_quarter(std::atoi(option))) full = {full.h, full.w};
  GOwned<GdkPixbuf> shown = adopt(gdk_pixbuf_apply_embedded_orientation(stored.get()));
  if (!shown) return plain_answer(415, request);
  PixelSize target = fitted_size(full, *box);
  // Scaling is skipped when the decoded picture already has the target size.
  if (gdk_pixbuf_get_width(shown.get()) != target.w ||
      gdk_pixbuf_get_height(shown.get()) != target.h)
    shown = adopt(gdk_pixbuf_scale_simple(shown.get(), target.w, target.h, GDK_INTERP_BILINEAR));
  if (!shown) return plain_answer(415, request);
  // Near-lossless and a tenth of the raw pixels, which the engine takes
  // over its local-scheme stream in small pieces; the colour profile kept.
  const char* profile = gdk_pixbuf_get_option(stored.get(), "icc-profile");
  gchar* bytes = nullptr;
  gsize length = 0;
  bool saved = profile ? gdk_pixbuf_save_to_buffer(shown.get(), &bytes, &length, "jpeg", nullptr,
                                                   "quality", "95", "icc-profile", profile, nullptr)
                       : gdk_pixbuf_save_to_buffer(shown.get(), &bytes, &length, "jpeg", nullptr,
                                                   "quality", "95", nullptr);
  // Owns the encoded bytes from here, so every return frees them.
  GOwned<gchar> held = adopt(bytes);
  if (!saved) return plain_answer(415, request);
  return fitted_picture_answer(request, std::string(bytes, length), full);
}

}  // namespace kelvara::platform
