#pragma once

// Synthetic frames, quality measures and callbacks that collect what
// encoders and decoders hand out, for the codec tests and benchmarks.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "api/video/i420_buffer.h"
#include "api/video/video_frame.h"
#include "api/video_codecs/video_decoder.h"
#include "api/video_codecs/video_encoder.h"

namespace codec_test {

// A diagonal ramp folded into a triangle wave (no hard edges) that moves
// by `frame` pixels per frame, with chroma ramps of their own; `noise`
// adds fresh grain of that amplitude so the content never compresses away.
inline rtc::scoped_refptr<webrtc::I420Buffer> movingGradient(int width, int height, int frame, int noise = 0,
                                                             uint32_t seed = 1) {
  auto buffer = webrtc::I420Buffer::Create(width, height);
  std::minstd_rand random(seed + static_cast<uint32_t>(frame));
  std::uniform_int_distribution<int> grain(-noise, noise);
  auto triangle = [](int value, int period) {
    const int phase = ((value % (2 * period)) + 2 * period) % (2 * period);
    return phase < period ? phase : 2 * period - phase;
  };
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int value = 16 + triangle(x + y + 3 * frame, 219) + (noise ? grain(random) : 0);
      buffer->MutableDataY()[y * buffer->StrideY() + x] = static_cast<uint8_t>(std::clamp(value, 0, 255));
    }
  }
  for (int y = 0; y < buffer->ChromaHeight(); ++y) {
    for (int x = 0; x < buffer->ChromaWidth(); ++x) {
      buffer->MutableDataU()[y * buffer->StrideU() + x] = static_cast<uint8_t>(64 + triangle(2 * x + frame, 128));
      buffer->MutableDataV()[y * buffer->StrideV() + x] = static_cast<uint8_t>(64 + triangle(2 * y + 2 * frame, 128));
    }
  }
  return buffer;
}

inline webrtc::VideoFrame frameOf(const rtc::scoped_refptr<webrtc::I420Buffer>& buffer, int index) {
  return webrtc::VideoFrame::Builder()
      .set_video_frame_buffer(buffer)
      .set_timestamp_rtp(static_cast<uint32_t>(90'000 / 30 * index))
      .set_timestamp_ms(1000 + index * 33)
      .build();
}

// Peak signal-to-noise ratio over all three planes, in dB (99 when equal).
inline double psnr(const webrtc::I420BufferInterface& a, const webrtc::I420BufferInterface& b) {
  if (a.width() != b.width() || a.height() != b.height()) return 0.0;
  double squared = 0.0;
  std::size_t count = 0;
  auto plane = [&](const uint8_t* pa, int sa, const uint8_t* pb, int sb, int w, int h) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const double d = static_cast<double>(pa[y * sa + x]) - pb[y * sb + x];
        squared += d * d;
      }
    }
    count += static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  };
  plane(a.DataY(), a.StrideY(), b.DataY(), b.StrideY(), a.width(), a.height());
  plane(a.DataU(), a.StrideU(), b.DataU(), b.StrideU(), a.ChromaWidth(), a.ChromaHeight());
  plane(a.DataV(), a.StrideV(), b.DataV(), b.StrideV(), a.ChromaWidth(), a.ChromaHeight());
  const double mse = squared / static_cast<double>(count);
  return mse <= 1e-10 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

struct EncodedFrame {
  webrtc::EncodedImage image;
  webrtc::CodecSpecificInfo info;
};

class CollectingEncodedCallback : public webrtc::EncodedImageCallback {
public:
  Result OnEncodedImage(const webrtc::EncodedImage& image, const webrtc::CodecSpecificInfo* info) override {
    frames.push_back({image, info ? *info : webrtc::CodecSpecificInfo{}});
    return Result(Result::OK);
  }
  void OnDroppedFrame(DropReason) override { ++dropped; }

  std::vector<EncodedFrame> frames;
  int dropped = 0;
};

class CollectingDecodedCallback : public webrtc::DecodedImageCallback {
public:
  int32_t Decoded(webrtc::VideoFrame& frame) override {
    frames.push_back(frame);
    return 0;
  }
  void Decoded(webrtc::VideoFrame& frame, std::optional<int32_t>, std::optional<uint8_t> qp) override {
    frames.push_back(frame);
    qps.push_back(qp);
  }

  std::vector<webrtc::VideoFrame> frames;
  std::vector<std::optional<uint8_t>> qps;
};

inline webrtc::VideoCodec codecSettings(webrtc::VideoCodecType type, int width, int height, unsigned startKbps = 600) {
  webrtc::VideoCodec codec;
  codec.codecType = type;
  codec.width = static_cast<uint16_t>(width);
  codec.height = static_cast<uint16_t>(height);
  codec.startBitrate = startKbps;
  codec.maxBitrate = 4000;
  codec.minBitrate = 30;
  codec.maxFramerate = 30;
  codec.qpMax = type == webrtc::kVideoCodecH264 ? 51 : 56;
  codec.numberOfSimulcastStreams = 1;
  *codec.VP8() = webrtc::VideoEncoder::GetDefaultVp8Settings();
  *codec.VP9() = webrtc::VideoEncoder::GetDefaultVp9Settings();
  *codec.H264() = webrtc::VideoEncoder::GetDefaultH264Settings();
  return codec;
}

inline webrtc::VideoEncoder::Settings encoderSettings() {
  return webrtc::VideoEncoder::Settings(webrtc::VideoEncoder::Capabilities(false), 2, 1200);
}

inline webrtc::VideoEncoder::RateControlParameters rates(uint32_t bps, double fps = 30.0) {
  webrtc::VideoBitrateAllocation allocation;
  allocation.SetBitrate(0, 0, bps);
  return webrtc::VideoEncoder::RateControlParameters(allocation, fps);
}

inline webrtc::EncodedImage encodedImageOf(const std::vector<uint8_t>& bytes,
                                           webrtc::VideoFrameType type = webrtc::VideoFrameType::kVideoFrameDelta,
                                           uint32_t rtpTimestamp = 0) {
  webrtc::EncodedImage image;
  image.SetEncodedData(webrtc::EncodedImageBuffer::Create(bytes.data(), bytes.size()));
  image._frameType = type;
  image.SetRtpTimestamp(rtpTimestamp);
  return image;
}

}  // namespace codec_test
