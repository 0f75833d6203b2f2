// A GInputStream over a BodyReader: it ends where the answer's body ends,
// whatever size the file has by then.
#pragma once
#include <gio/gio.h>

#include "core/http.h"

namespace kelvara::platform {

GInputStream* body_stream_new(std::vector<BodySegment> body);

}  // namespace kelvara::platform
