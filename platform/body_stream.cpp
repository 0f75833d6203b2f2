/*
 * Defines a GInputStream subclass whose reads are forwarded to a BodyReader it owns.
 * body_stream_new creates the object and gives it a reader built from the body segments. Closing
 * the stream or finalizing the object deletes the reader and nulls the pointer, so the second of
 * the two deletes nothing. Once the reader is gone, reads report end of stream, and a negative
 * result from the reader becomes a GIO error built from errno.
 */
#include "platform/body_stream.h"

#include <cerrno>
#include <cstring>

struct KelvaraBodyStream {
  // The parent must stay the first member so GInputStream and GObject pointers can be cast to this
  // struct.
  GInputStream parent;
  kelvara::BodyReader* reader;
};

struct KelvaraBodyStreamClass {
  GInputStreamClass parent_class;
};

G_DEFINE_TYPE(KelvaraBodyStream, kelvara_body_stream, G_TYPE_INPUT_STREAM)

namespace {

KelvaraBodyStream* self_of(GInputStream* stream) {
  return reinterpret_cast<KelvaraBodyStream*>(stream);
}

gssize body_read(GInputStream* stream, void* buffer, gsize count, GCancellable*, GError** error) {
  auto* self = self_of(stream);
  // After close the reader is null, and 0 tells GIO the stream has ended.
  if (!self->reader) return 0;
  long got = self->reader->read(buffer, count);
  if (got < 0) {
    // errno is saved at once, before other calls can change it.
    int err = errno;
    g_set_error(error, G_IO_ERROR, g_io_error_from_errno(err), "%s", std::strerror(err));
    return -1;
  }
  return got;
}

gboolean body_close(GInputStream* stream, GCancellable*, GError**) {
  auto* self = self_of(stream);
  // Close frees the reader early; finalize then finds null, and deleting null does nothing.
  delete self->reader;
  self->reader = nullptr;
  return TRUE;
}

void body_finalize(GObject* object) {
  auto* self = reinterpret_cast<KelvaraBodyStream*>(object);
  delete self->reader;
  self->reader = nullptr;
  // Chains up so the parent classes free their own state.
  G_OBJECT_CLASS(kelvara_body_stream_parent_class)->finalize(object);
}

}  // namespace

static void kelvara_body_stream_class_init(KelvaraBodyStreamClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = body_finalize;
  G_INPUT_STREAM_CLASS(klass)->read_fn = body_read;
  G_INPUT_STREAM_CLASS(klass)->close_fn = body_close;
}

static void kelvara_body_stream_init(KelvaraBodyStream* self) {
  self->reader = nullptr;
}

namespace kelvara::platform {

GInputStream* body_stream_new(std::vector<BodySegment> body) {
  auto* self =
      static_cast<KelvaraBodyStream*>(g_object_new(kelvara_body_stream_get_type(), nullptr));
  self->reader = new BodyReader(std::move(body));
  return G_INPUT_STREAM(self);
}

}  // namespace kelvara::platform
