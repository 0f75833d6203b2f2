/*
 * Computes SHA-256 with GLib's GChecksum, held in a small struct that frees the checksum when it
 * leaves scope.
 */
#include "digest.h"

#include <glib.h>

namespace kgen {
namespace {

struct Checksum {
  // Created by the member initializer, so the checksum exists before the constructor body feeds it
  // the bytes.
  GChecksum* c = g_checksum_new(G_CHECKSUM_SHA256);
  ~Checksum() { g_checksum_free(c); }
  explicit Checksum(std::string_view bytes) {
    g_checksum_update(c, reinterpret_cast<const guchar*>(bytes.data()),
                      static_cast<gssize>(bytes.size()));
  }
};

}  // namespace

std::string sha256_hex(std::string_view bytes) {
  Checksum sum(bytes);
  return g_checksum_get_string(sum.c);
}

std::string csp_hash(std::string_view bytes) {
  Checksum sum(bytes);
  guint8 digest[32];
  // len enters as the buffer size, 32 for SHA-256, and comes back as the digest length that is
  // base64-encoded.
  gsize len = sizeof digest;
  g_checksum_get_digest(sum.c, digest, &len);
  gchar* b64 = g_base64_encode(digest, len);
  std::string out = std::string("'sha256-") + b64 + "'";
  g_free(b64);
  return out;
}

}  // namespace kgen
