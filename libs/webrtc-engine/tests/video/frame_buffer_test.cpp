// I420/NV12 buffers, our scaler, and the frame and encoded-image value
// types that carry them.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "api/rtp_packet_infos.h"
#include "api/video/color_space.h"
#include "api/video/encoded_image.h"
#include "api/video/i420_buffer.h"
#include "api/video/nv12_buffer.h"
#include "api/video/video_bitrate_allocation.h"
#include "api/video/video_frame.h"

namespace {

using webrtc::I420Buffer;
using webrtc::NV12Buffer;
using webrtc::VideoFrame;

// Y = f(x, y) from `luma`, U and V constant.
template <typename F>
rtc::scoped_refptr<I420Buffer> paint(int width, int height, F luma, uint8_t u = 90, uint8_t v = 170,
                                     int strideY = 0) {
  auto buffer = strideY ? I420Buffer::Create(width, height, strideY, strideY / 2 + 3, strideY / 2 + 5)
                        : I420Buffer::Create(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) buffer->MutableDataY()[y * buffer->StrideY() + x] = luma(x, y);
  }
  for (int y = 0; y < buffer->ChromaHeight(); ++y) {
    for (int x = 0; x < buffer->ChromaWidth(); ++x) {
      buffer->MutableDataU()[y * buffer->StrideU() + x] = u;
      buffer->MutableDataV()[y * buffer->StrideV() + x] = v;
    }
  }
  return buffer;
}

uint8_t lumaAt(const webrtc::I420BufferInterface& buffer, int x, int y) { return buffer.DataY()[y * buffer.StrideY() + x]; }

bool samePixels(const webrtc::I420BufferInterface& a, const webrtc::I420BufferInterface& b) {
  if (a.width() != b.width() || a.height() != b.height()) return false;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (a.DataY()[y * a.StrideY() + x] != b.DataY()[y * b.StrideY() + x]) return false;
    }
  }
  for (int y = 0; y < a.ChromaHeight(); ++y) {
    for (int x = 0; x < a.ChromaWidth(); ++x) {
      if (a.DataU()[y * a.StrideU() + x] != b.DataU()[y * b.StrideU() + x]) return false;
      if (a.DataV()[y * a.StrideV() + x] != b.DataV()[y * b.StrideV() + x]) return false;
    }
  }
  return true;
}

TEST(I420BufferTest, CreateRefusesImpossibleLayouts) {
  struct Case {
    const char* what;
    int width, height, strideY, strideU, strideV;
    bool valid;
  };
  const Case cases[] = {
      {"tight", 640, 360, 640, 320, 320, true},
      {"odd size", 33, 17, 33, 17, 17, true},
      {"padded", 640, 360, 704, 384, 400, true},
      {"zero width", 0, 360, 640, 320, 320, false},
      {"negative height", 640, -2, 640, 320, 320, false},
      {"luma stride too small", 640, 360, 639, 320, 320, false},
      {"chroma stride too small", 33, 17, 33, 16, 17, false},
      {"absurd size", 100000, 100000, 100000, 50000, 50000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto buffer = I420Buffer::Create(c.width, c.height, c.strideY, c.strideU, c.strideV);
    EXPECT_EQ(buffer != nullptr, c.valid);
    if (!buffer) continue;
    EXPECT_EQ(buffer->ChromaWidth(), (c.width + 1) / 2);
    EXPECT_EQ(buffer->ChromaHeight(), (c.height + 1) / 2);
    buffer->InitializeData();
    EXPECT_EQ(buffer->DataV()[(buffer->ChromaHeight() - 1) * buffer->StrideV() + buffer->StrideV() - 1], 0);
  }
}

TEST(I420BufferTest, CopyKeepsPixelsWhateverTheStrides) {
  auto source = paint(37, 21, [](int x, int y) { return static_cast<uint8_t>(x * 5 + y * 3); }, 11, 222, 64);
  auto copy = I420Buffer::Copy(*source);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->StrideY(), 37);
  EXPECT_TRUE(samePixels(*source, *copy));
  EXPECT_NE(copy->DataY(), source->DataY());
  EXPECT_EQ(copy->GetI420(), copy.get());
  EXPECT_EQ(copy->GetNV12(), nullptr);
}

TEST(I420BufferTest, SetBlackIsLimitedRangeBlack) {
  auto buffer = I420Buffer::Create(9, 7);
  I420Buffer::SetBlack(buffer.get());
  EXPECT_EQ(lumaAt(*buffer, 8, 6), 16);
  EXPECT_EQ(buffer->DataU()[3 * buffer->StrideU() + 4], 128);
  EXPECT_EQ(buffer->DataV()[0], 128);
}

TEST(I420BufferTest, ScalingAFlatImageKeepsItFlat) {
  // Both the box (2x and more down) and the bilinear path, up and down.
  struct Case {
    int fromW, fromH, toW, toH;
  };
  const Case cases[] = {{640, 360, 320, 180}, {640, 360, 160, 90}, {640, 360, 480, 270},
                        {320, 180, 640, 360}, {33, 17, 7, 5},      {7, 5, 33, 17}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fromW << "x" << c.fromH << " -> " << c.toW << "x" << c.toH);
    auto source = paint(c.fromW, c.fromH, [](int, int) { return uint8_t{77}; });
    auto scaled = I420Buffer::Create(c.toW, c.toH);
    scaled->ScaleFrom(*source);
    for (int y = 0; y < c.toH; ++y) {
      for (int x = 0; x < c.toW; ++x) ASSERT_EQ(lumaAt(*scaled, x, y), 77);
    }
    EXPECT_EQ(scaled->DataU()[0], 90);
    EXPECT_EQ(scaled->DataV()[(scaled->ChromaHeight() - 1) * scaled->StrideV() + scaled->ChromaWidth() - 1], 170);
  }
}

TEST(I420BufferTest, ScalingFollowsARamp) {
  // A horizontal ramp scaled to any width is still the same ramp.
  auto source = paint(640, 360, [](int x, int) { return static_cast<uint8_t>(x * 255 / 639); });
  for (int width : {320, 160, 500, 960}) {
    SCOPED_TRACE(width);
    auto scaled = I420Buffer::Create(width, 90);
    scaled->ScaleFrom(*source);
    for (int x = 0; x < width; ++x) {
      const double expected = (x + 0.5) * 640.0 / width - 0.5;
      EXPECT_NEAR(lumaAt(*scaled, x, 45), std::clamp(expected, 0.0, 639.0) * 255 / 639, 2.5) << "x " << x;
    }
  }
}

TEST(I420BufferTest, CropPicksTheRightRegion) {
  // Left half 40, right half 200, a bright row band at y 100..139.
  auto source = paint(640, 360, [](int x, int y) {
    if (y >= 100 && y < 140) return uint8_t{250};
    return x < 320 ? uint8_t{40} : uint8_t{200};
  });
  auto right = I420Buffer::Create(160, 90);
  right->CropAndScaleFrom(*source, 320, 200, 320, 160);
  for (int y = 0; y < 90; ++y) {
    for (int x = 0; x < 160; ++x) ASSERT_EQ(lumaAt(*right, x, y), 200);
  }
  auto band = I420Buffer::Create(64, 8);
  band->CropAndScaleFrom(*source, 0, 100, 640, 40);
  EXPECT_EQ(lumaAt(*band, 0, 0), 250);
  EXPECT_EQ(lumaAt(*band, 63, 7), 250);

  // Out-of-range crops are clamped into the source rather than read past it.
  auto clamped = I420Buffer::Create(16, 16);
  clamped->CropAndScaleFrom(*source, 600, 330, 400, 400);
  EXPECT_EQ(lumaAt(*clamped, 15, 15), 200);
}

TEST(I420BufferTest, CentredCropKeepsTheAspectRatio) {
  // 16:9 source with 80-pixel marker columns at both ends; a square target
  // crops them away.
  auto source = paint(640, 360, [](int x, int) { return (x < 140 || x >= 500) ? uint8_t{0} : uint8_t{180}; });
  auto square = I420Buffer::Create(90, 90);
  square->CropAndScaleFrom(*source);
  for (int y = 0; y < 90; ++y) {
    for (int x = 0; x < 90; ++x) ASSERT_EQ(lumaAt(*square, x, y), 180) << x << "," << y;
  }
}

TEST(I420BufferTest, RotationMovesTheCorners) {
  auto source = paint(4, 2, [](int x, int y) { return static_cast<uint8_t>(10 * y + x); });
  auto r90 = I420Buffer::Rotate(*source, webrtc::kVideoRotation_90);
  ASSERT_EQ(r90->width(), 2);
  ASSERT_EQ(r90->height(), 4);
  EXPECT_EQ(lumaAt(*r90, 1, 0), 0);   // top-left goes to top-right
  EXPECT_EQ(lumaAt(*r90, 0, 3), 13);  // bottom-right goes to bottom-left
  auto r180 = I420Buffer::Rotate(*source, webrtc::kVideoRotation_180);
  EXPECT_EQ(lumaAt(*r180, 0, 0), 13);
  auto r270 = I420Buffer::Rotate(*source, webrtc::kVideoRotation_270);
  EXPECT_EQ(lumaAt(*r270, 0, 3), 0);
  EXPECT_TRUE(samePixels(*I420Buffer::Rotate(*r90, webrtc::kVideoRotation_270), *source));
}

TEST(NV12BufferTest, ConvertsToI420AndBackLosslessly) {
  auto source = paint(35, 19, [](int x, int y) { return static_cast<uint8_t>(x ^ y); }, 12, 240);
  auto nv12 = NV12Buffer::Copy(*source);
  ASSERT_NE(nv12, nullptr);
  EXPECT_EQ(nv12->type(), webrtc::VideoFrameBuffer::Type::kNV12);
  EXPECT_EQ(nv12->GetNV12(), nv12.get());
  EXPECT_EQ(nv12->GetI420(), nullptr);
  EXPECT_EQ(nv12->DataUV()[0], 12);
  EXPECT_EQ(nv12->DataUV()[1], 240);
  auto back = nv12->ToI420();
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(samePixels(*source, *back));
  // Scaling a non-I420 buffer goes through I420.
  auto half = nv12->Scale(17, 9);
  ASSERT_NE(half, nullptr);
  EXPECT_EQ(half->type(), webrtc::VideoFrameBuffer::Type::kI420);
  EXPECT_EQ(half->width(), 17);
  EXPECT_EQ(NV12Buffer::Create(10, 10, 9, 10), nullptr);
}

TEST(VideoFrameTest, BuilderCarriesEveryField) {
  auto buffer = paint(8, 6, [](int, int) { return uint8_t{1}; });
  const webrtc::ColorSpace bt709(webrtc::ColorSpace::PrimaryID::kBT709, webrtc::ColorSpace::TransferID::kBT709,
                                 webrtc::ColorSpace::MatrixID::kBT709, webrtc::ColorSpace::RangeID::kLimited);
  webrtc::RtpPacketInfo info(0x1234, {77, 88}, 9000, webrtc::Timestamp::Millis(5));
  VideoFrame frame = VideoFrame::Builder()
                         .set_video_frame_buffer(buffer)
                         .set_timestamp_us(123'456)
                         .set_rtp_timestamp(9000)
                         .set_ntp_time_ms(42)
                         .set_rotation(webrtc::kVideoRotation_90)
                         .set_color_space(bt709)
                         .set_id(7)
                         .set_packet_infos(webrtc::RtpPacketInfos({info}))
                         .build();
  EXPECT_EQ(frame.width(), 8);
  EXPECT_EQ(frame.height(), 6);
  EXPECT_EQ(frame.size(), 48u);
  EXPECT_EQ(frame.timestamp_us(), 123'456);
  EXPECT_EQ(frame.render_time_ms(), 123);
  EXPECT_EQ(frame.timestamp(), 9000u);
  EXPECT_EQ(frame.rtp_timestamp(), 9000u);
  EXPECT_EQ(frame.ntp_time_ms(), 42);
  EXPECT_EQ(frame.rotation(), webrtc::kVideoRotation_90);
  EXPECT_EQ(frame.id(), 7);
  ASSERT_TRUE(frame.color_space().has_value());
  EXPECT_EQ(frame.color_space()->matrix(), webrtc::ColorSpace::MatrixID::kBT709);
  EXPECT_EQ(frame.color_space()->range(), webrtc::ColorSpace::RangeID::kLimited);
  ASSERT_FALSE(frame.packet_infos().empty());
  EXPECT_EQ(frame.packet_infos()[0].csrcs(), (std::vector<uint32_t>{77, 88}));
  EXPECT_EQ(frame.update_rect(), (VideoFrame::UpdateRect{0, 0, 8, 6}));

  // A copy shares the pixels; replacing its buffer leaves the original alone.
  VideoFrame copy = frame;
  EXPECT_EQ(copy.video_frame_buffer(), frame.video_frame_buffer());
  copy.set_video_frame_buffer(paint(4, 4, [](int, int) { return uint8_t{2}; }));
  copy.set_rtp_timestamp(1);
  EXPECT_EQ(frame.width(), 8);
  EXPECT_EQ(frame.timestamp(), 9000u);
  EXPECT_EQ(copy.packet_infos(), frame.packet_infos());

  const VideoFrame empty;
  EXPECT_EQ(empty.width(), 0);
  EXPECT_EQ(empty.video_frame_buffer(), nullptr);
  EXPECT_TRUE(empty.packet_infos().empty());
}

TEST(VideoFrameTest, UpdateRectsCombine) {
  using Rect = VideoFrame::UpdateRect;
  struct Case {
    Rect a, b, unionOf, intersection;
  };
  const Case cases[] = {
      {{0, 0, 10, 10}, {5, 5, 10, 10}, {0, 0, 15, 15}, {5, 5, 5, 5}},
      {{0, 0, 10, 10}, {20, 20, 5, 5}, {0, 0, 25, 25}, {}},
      {{}, {3, 4, 5, 6}, {3, 4, 5, 6}, {}},
      {{2, 2, 4, 4}, {0, 0, 10, 10}, {0, 0, 10, 10}, {2, 2, 4, 4}},
  };
  for (const Case& c : cases) {
    Rect u = c.a;
    u.Union(c.b);
    EXPECT_EQ(u, c.unionOf);
    Rect i = c.a;
    i.Intersect(c.b);
    EXPECT_EQ(i, c.intersection);
  }
}

TEST(ColorSpaceTest, RefusesNumbersOutsideTheTables) {
  webrtc::ColorSpace space;
  EXPECT_TRUE(space.set_matrix_from_uint8(9));
  EXPECT_EQ(space.matrix(), webrtc::ColorSpace::MatrixID::kBT2020_NCL);
  EXPECT_FALSE(space.set_matrix_from_uint8(3));  // reserved in H.273
  EXPECT_EQ(space.matrix(), webrtc::ColorSpace::MatrixID::kBT2020_NCL);
  EXPECT_TRUE(space.set_range_from_uint8(2));
  EXPECT_FALSE(space.set_range_from_uint8(4));
  EXPECT_FALSE(space.set_primaries_from_uint8(3));
  EXPECT_TRUE(space.set_transfer_from_uint8(16));
  EXPECT_EQ(space.AsString(), "{primaries:2, transfer:16, matrix:9, range:2}");
}

TEST(EncodedImageTest, SizeNeverExceedsTheBuffer) {
  const uint8_t bytes[] = {1, 2, 3, 4, 5};
  webrtc::EncodedImage image;
  EXPECT_EQ(image.data(), nullptr);
  EXPECT_EQ(image.size(), 0u);
  image.SetEncodedData(webrtc::EncodedImageBuffer::Create(bytes, sizeof(bytes)));
  EXPECT_EQ(image.size(), 5u);
  image.set_size(3);
  EXPECT_EQ(image.size(), 3u);
  image.set_size(50);
  EXPECT_EQ(image.size(), 5u);
  EXPECT_EQ(image.data()[4], 5);
  webrtc::EncodedImage copy = image;
  EXPECT_EQ(copy.data(), image.data());
  EXPECT_EQ(copy.ColorSpace(), nullptr);
  copy.SetTemporalIndex(2);
  EXPECT_EQ(copy.TemporalIndex(), 2);
  EXPECT_FALSE(image.TemporalIndex().has_value());

  auto buffer = webrtc::EncodedImageBuffer::Create(4);
  buffer->Realloc(2000);
  EXPECT_EQ(buffer->size(), 2000u);
}

TEST(VideoBitrateAllocationTest, SumsLayersAndRefusesOverflow) {
  webrtc::VideoBitrateAllocation allocation;
  EXPECT_TRUE(allocation.SetBitrate(0, 0, 100'000));
  EXPECT_TRUE(allocation.SetBitrate(0, 1, 50'000));
  EXPECT_TRUE(allocation.SetBitrate(1, 0, 300'000));
  EXPECT_EQ(allocation.get_sum_bps(), 450'000u);
  EXPECT_EQ(allocation.get_sum_kbps(), 450u);
  EXPECT_EQ(allocation.GetSpatialLayerSum(0), 150'000u);
  EXPECT_EQ(allocation.GetTemporalLayerSum(0, 0), 100'000u);
  EXPECT_EQ(allocation.GetTemporalLayerAllocation(0), (std::vector<uint32_t>{100'000, 50'000}));
  EXPECT_FALSE(allocation.IsSpatialLayerUsed(2));
  EXPECT_FALSE(allocation.SetBitrate(5, 0, 1));
  EXPECT_FALSE(allocation.SetBitrate(0, 0, 0xFFFFFFFFu));
  EXPECT_EQ(allocation.get_sum_bps(), 450'000u);
  EXPECT_TRUE(allocation.SetBitrate(0, 1, 0));  // replaced, not added
  EXPECT_EQ(allocation.get_sum_bps(), 400'000u);
  EXPECT_EQ(allocation.ToString(), "VideoBitrateAllocation [ [100000, 0], [300000] ]");
}

}  // namespace
