// A picture of a document decoded at the size it is shown, asked for with
// "?fit=<w>x<h>" (device pixels) on its asset:// address: the query, the
// sizes and the answer. The decoding itself is the platform's.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/http.h"
#include "core/serve_file.h"

namespace kelvara {

struct PixelSize {
  int w = 0, h = 0;
  bool operator==(const PixelSize&) const = default;
};

// Bounds of the box a fitted picture is asked for.
inline constexpr int kMaxFitSide = 8192;
inline constexpr std::int64_t kMaxFitPixels = 4096 * 4096;

// The answer's header with the picture's own size ("<w>x<h>", as shown).
inline constexpr std::string_view kPictureSizeHeader = "X-Picture-Size";

struct FitQuery {
  bool asked = false;            // the query has a "fit" field
  std::optional<PixelSize> box;  // its box, when it is well-formed and within bounds
};

// Reads "fit=<w>x<h>" among the "&"-separated fields of a query (without "?").
FitQuery read_fit_query(std::string_view query);

// The picture scaled to fit the box, never enlarged, each side at least 1.
PixelSize fitted_size(PixelSize picture, PixelSize box);

// The size to decode a w×h JPEG at: the smallest of its 1/1, 1/2, 1/4, 1/8
// scales that still holds the fitted picture whether or not its orientation
// turns it a quarter. nullopt for an empty or oversized picture.
std::optional<PixelSize> jpeg_decode_size(PixelSize stored, PixelSize box);

// Whether an EXIF orientation (1-8) turns the picture a quarter.
inline bool turns_quarter(int orientation) {
  return orientation >= 5 && orientation <= 8;
}

// The answer with the fitted picture (a JPEG) and the picture's own size.
HttpAnswer fitted_picture_answer(const FileRequest& request, std::string jpeg, PixelSize full);

}  // namespace kelvara
