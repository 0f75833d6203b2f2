#include <gtest/gtest.h>

#include "core/picture_fit.h"

namespace kelvara {
namespace {

TEST(PictureFit, Query) {
  const std::optional<PixelSize> none;
  struct Case {
    std::string_view query;
    bool asked;
    std::optional<PixelSize> box;
  } cases[] = {
      {"", false, none},
      {"v=7", false, none},
      {"fitx=10x10&v=7", false, none},
      {"fit=1368x868", true, PixelSize{1368, 868}},
      {"v=7&fit=1x1&z", true, PixelSize{1, 1}},
      {"fit=8192x2048", true, PixelSize{8192, 2048}},
      // Malformed or out of bounds: asked, but no box.
      {"fit", true, none},
      {"fit=", true, none},
      {"fit=100", true, none},
      {"fit=0x100", true, none},
      {"fit=100x0", true, none},
      {"fit=8193x10", true, none},
      {"fit=8192x2049", true, none},  // over the pixel count
      {"fit=-5x10", true, none},
      {"fit=+5x10", true, none},
      {"fit= 5x10", true, none},
      {"fit=5X10", true, none},
      {"fit=5x10x2", true, none},
      {"fit=1e3x10", true, none},
      {"fit=%31x1", true, none},
      {"fit=4294967297x1", true, none},
      {"fit=10x10&fit=10x10", true, none},
  };
  for (const Case& c : cases) {
    FitQuery q = read_fit_query(c.query);
    EXPECT_EQ(q.asked, c.asked) << c.query;
    EXPECT_EQ(q.box, c.box) << c.query;
  }
}

TEST(PictureFit, Sizes) {
  struct Case {
    PixelSize picture, box, fitted;
    std::optional<PixelSize> decode;  // as stored, before any turn
  } cases[] = {
      // The shown picture never has fewer pixels than the shown size asks.
      {{6000, 4000}, {1368, 868}, {1302, 868}, PixelSize{1500, 1000}},
      {{4000, 6000}, {1368, 868}, {579, 868}, PixelSize{1000, 1500}},
      {{6001, 4001}, {1000, 1000}, {1000, 667}, PixelSize{1501, 1001}},
      // Small pictures are never enlarged, and decoded whole.
      {{800, 600}, {1368, 868}, {800, 600}, PixelSize{800, 600}},
      // A turn a quarter must still fit: a tall box of a wide picture.
      {{1000, 100}, {100, 1000}, {100, 10}, PixelSize{1000, 100}},
      {{10000, 1}, {100, 100}, {100, 1}, PixelSize{1250, 1}},
      // Too large to decode even at an eighth; empty pictures.
      {{65535, 65535}, {4096, 4096}, {4096, 4096}, std::nullopt},
      {{0, 10}, {100, 100}, {1, 1}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fitted_size(c.picture, c.box), c.fitted) << c.picture.w << "x" << c.picture.h;
    EXPECT_EQ(jpeg_decode_size(c.picture, c.box), c.decode) << c.picture.w << "x" << c.picture.h;
  }
}

TEST(PictureFit, AnswerNamesThePictureSizeToThePage) {
  FileRequest request{"GET", "/%2Fx.jpg", std::nullopt};
  HttpAnswer answer = fitted_picture_answer(request, "\xff\xd8xx", {6000, 4000});
  EXPECT_EQ(*answer.header("Content-Type"), "image/jpeg");
  EXPECT_EQ(*answer.header("X-Picture-Size"), "6000x4000");
  EXPECT_EQ(*answer.header("Access-Control-Allow-Origin"), "kelvara://localhost");
  EXPECT_NE(answer.header("Access-Control-Expose-Headers")->find("X-Picture-Size"),
            std::string::npos);
  EXPECT_EQ(answer.body_length(), 4u);
  request.method = "HEAD";
  EXPECT_EQ(fitted_picture_answer(request, "\xff\xd8xx", {6000, 4000}).body_length(), 0u);
}

}  // namespace
}  // namespace kelvara
