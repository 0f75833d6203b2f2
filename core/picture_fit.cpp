/*
 * Parses a "fit=<w>x<h>" query, computes the shrunk size a picture is shown at, and picks the JPEG
 * scaled-decode size that holds it in either orientation. It also builds the JPEG answer. Box
 * sides run from 1 to 8192 and hold at most 4096×4096 pixels. A repeated fit field, or one with no
 * value, leaves the query asked but with no box.
 */
#include "core/picture_fit.h"

#include <algorithm>
#include <cmath>

namespace kelvara {
namespace {

// A side of 1..kMaxFitSide written in plain digits.
std::optional<int> side(std::string_view s) {
  // At most five digits keeps the value at 99999 or less, so the int cannot overflow before the
  // range check.
  if (s.empty() || s.size() > 5) return std::nullopt;
  int value = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > kMaxFitSide) return std::nullopt;
  return value;
}

std::optional<PixelSize> box_of(std::string_view value) {
  std::size_t x = value.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  auto w = side(value.substr(0, x)), h = side(value.substr(x + 1));
  // The product is taken in 64 bits: 8192x2048 is exactly 4096×4096 and passes, while 8192x2049
  // fails.
  if (!w || !h || std::int64_t{*w} * *h > kMaxFitPixels) return std::nullopt;
  return PixelSize{*w, *h};
}

// The rounded-up side, ignoring the noise of the division.
int up(double x) {
  // 1000 × 0.3 can come out just above 300; subtracting 1e-6 keeps ceil at 300 instead of 301.
  return static_cast<int>(std::ceil(x - 1e-6));
}

}  // namespace

FitQuery read_fit_query(std::string_view query) {
  FitQuery out;
  bool bad = false;
  while (true) {
    std::size_t amp = query.find('&');
    std::string_view field = query.substr(0, amp);
    std::size_t eq = field.find('=');
    if (field.substr(0, eq) == "fit") {
      // bad sticks once set. A bare "fit" has no "=", because the whole field compares equal to
      // "fit".
      bad = bad || out.asked || eq == std::string_view::npos;
      out.asked = true;
      if (!bad) out.box = box_of(field.substr(eq + 1));
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  // asked stays true, so callers can tell a bad fit field from none.
  if (bad) out.box.reset();
  return out;
}

PixelSize fitted_size(PixelSize picture, PixelSize box) {
  if (picture.w <= 0 || picture.h <= 0 || box.w <= 0 || box.h <= 0) return {1, 1};
  // The scale is at most 1. For a 4000x3000 picture in an 800x800 box, the scale is 0.2 and the
  // result is 800x600.
  double scale = std::min({1.0, double(box.w) / picture.w, double(box.h) / picture.h});
  return {std::clamp(up(picture.w * scale), 1, picture.w),
          std::clamp(up(picture.h * scale), 1, picture.h)};
}

std::optional<PixelSize> jpeg_decode_size(PixelSize stored, PixelSize box) {
  if (stored.w <= 0 || stored.h <= 0) return std::nullopt;
  PixelSize plain = fitted_size(stored, box);
  PixelSize turned = fitted_size({stored.h, stored.w}, box);
  // For 4000x3000 in 800x800, plain is 800x600 and turned is 600x800, so need is 800x600. The 1/8
  // scale, 500x375, is too small, and the 1/4 scale, 1000x750, is chosen.
  PixelSize need{std::max(plain.w, turned.h), std::max(plain.h, turned.w)};
  for (int d : {8, 4, 2, 1}) {
    // Each scaled side rounds up, so 4001 at 1/8 gives 501.
    PixelSize at{static_cast<int>((std::int64_t{stored.w} + d - 1) / d),
                 static_cast<int>((std::int64_t{stored.h} + d - 1) / d)};
    if (at.w < need.w || at.h < need.h) continue;
    // The smallest scale that holds the picture decides; if it exceeds twice the pixel bound,
    // there is no answer rather than a larger scale.
    if (std::int64_t{at.w} * at.h > 2 * kMaxFitPixels) return std::nullopt;
    return at;
  }
  return std::nullopt;
}

HttpAnswer fitted_picture_answer(const FileRequest& request, std::string jpeg, PixelSize full) {
  HttpAnswer answer;
  answer.headers = {
      {"Content-Type", "image/jpeg"},
      {"Content-Length", std::to_string(jpeg.size())},
      {std::string(kPictureSizeHeader), std::to_string(full.w) + "x" + std::to_string(full.h)}};
  add_cors_headers(answer, request, std::string(kPictureSizeHeader) + ", Content-Length");
  answer.headers.emplace_back("Cache-Control", "no-store");
  // A HEAD answer keeps the JPEG's Content-Length but carries no body.
  if (request.method != "HEAD") answer.body.push_back(BodySegment{std::move(jpeg), nullptr, 0, 0});
  return answer;
}

}  // namespace kelvara
