// A JPEG of a document decoded at the size it is shown, with gdk-pixbuf.
#pragma once
#include <optional>

#include "core/http.h"
#include "core/picture_fit.h"
#include "core/serve_file.h"

namespace kelvara::platform {

// The fitted picture's answer, or an error status when the box is missing or
// the file is no JPEG the loader decodes. Blocking: run on the blocking pool.
HttpAnswer serve_fitted_picture(const FileRequest& request, std::optional<PixelSize> box);

}  // namespace kelvara::platform
