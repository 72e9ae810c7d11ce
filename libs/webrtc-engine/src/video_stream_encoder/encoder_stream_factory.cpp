#include "video/config/encoder_stream_factory.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace cricket {

namespace {

// Screen content changes rarely and must stay legible: few frames, a QP
// ceiling that lets still text sharpen up.
constexpr int kDefaultScreenshareFramerate = 5;
constexpr int kDefaultVideoFramerate = 30;
constexpr int kDefaultMinBitrateBps = 30'000;
constexpr int kDefaultScreenshareMaxBitrateBps = 2'500'000;
constexpr int kDefaultVideoMaxBitrateBps = 2'000'000;

// Encoders want even sizes of at least 2x2.
int evenAtLeastTwo(double value) { return std::max(2, static_cast<int>(std::lround(value)) & ~1); }

// The quantiser ceiling on each codec's own scale.
int defaultMaxQp(const std::string& codecName) {
  switch (webrtc::PayloadStringToCodecType(codecName)) {
    case webrtc::kVideoCodecH264: return 51;
    case webrtc::kVideoCodecAV1: return 52;
    default: return 56;
  }
}

}  // namespace

EncoderStreamFactory::EncoderStreamFactory(std::string codec_name, int max_qp, bool is_screenshare,
                                           bool conference_mode)
    : m_codecName(std::move(codec_name)), m_maxQp(max_qp), m_isScreenshare(is_screenshare),
      m_conferenceMode(conference_mode) {}

std::vector<webrtc::VideoStream> EncoderStreamFactory::CreateEncoderStreams(
    int frame_width, int frame_height, const webrtc::VideoEncoderConfig& encoder_config) {
  if (frame_width < 1 || frame_height < 1) return {};
  const bool screen =
      m_isScreenshare || encoder_config.content_type == webrtc::VideoEncoderConfig::ContentType::kScreen;
  const webrtc::VideoStream wish =
      encoder_config.simulcast_layers.empty() ? webrtc::VideoStream{} : encoder_config.simulcast_layers.front();

  // One stream: this engine's encoders do no simulcast, and a screen is sent
  // whole anyway.
  webrtc::VideoStream stream;
  double scale = wish.scale_resolution_down_by > 1.0 ? wish.scale_resolution_down_by : 1.0;
  // The layer's size is a ceiling; keep the aspect ratio under it.
  if (wish.width > 0 && wish.height > 0) {
    scale = std::max({scale, frame_width / static_cast<double>(wish.width),
                      frame_height / static_cast<double>(wish.height)});
  }
  stream.width = static_cast<std::size_t>(scale > 1.0 ? evenAtLeastTwo(frame_width / scale) : frame_width);
  stream.height = static_cast<std::size_t>(scale > 1.0 ? evenAtLeastTwo(frame_height / scale) : frame_height);
  stream.max_framerate =
      wish.max_framerate > 0 ? wish.max_framerate : screen ? kDefaultScreenshareFramerate : kDefaultVideoFramerate;

  int maxBitrate = wish.max_bitrate_bps > 0 ? wish.max_bitrate_bps
                   : screen                 ? kDefaultScreenshareMaxBitrateBps
                                            : kDefaultVideoMaxBitrateBps;
  if (encoder_config.max_bitrate_bps > 0) maxBitrate = std::min(maxBitrate, encoder_config.max_bitrate_bps);
  const int minBitrate = std::min(wish.min_bitrate_bps > 0 ? wish.min_bitrate_bps : kDefaultMinBitrateBps, maxBitrate);
  const int target = wish.target_bitrate_bps > 0 ? wish.target_bitrate_bps : maxBitrate;
  stream.min_bitrate_bps = minBitrate;
  stream.max_bitrate_bps = maxBitrate;
  stream.target_bitrate_bps = std::clamp(target, minBitrate, maxBitrate);

  stream.max_qp = wish.max_qp > 0             ? wish.max_qp
                  : encoder_config.max_qp > 0 ? encoder_config.max_qp
                  : m_maxQp > 0               ? m_maxQp
                                              : defaultMaxQp(m_codecName);
  stream.num_temporal_layers = wish.num_temporal_layers ? wish.num_temporal_layers : std::optional<std::size_t>(1);
  stream.scalability_mode = wish.scalability_mode;
  stream.bitrate_priority = encoder_config.bitrate_priority;
  stream.active = wish.active;
  // Conference mode only changes how simulcast layers share the rate;
  // with one stream there is nothing to share.
  (void)m_conferenceMode;
  return {stream};
}

}  // namespace cricket
