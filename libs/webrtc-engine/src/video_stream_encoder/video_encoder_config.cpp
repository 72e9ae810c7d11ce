#include "video/config/video_encoder_config.h"

#include <fmt/format.h>

namespace webrtc {

std::string VideoStream::ToString() const {
  std::string text = fmt::format(
      "VideoStream {{width: {}, height: {}, max_framerate: {}, min_bitrate_bps: {}, target_bitrate_bps: {}, "
      "max_bitrate_bps: {}, max_qp: {}, num_temporal_layers: {}, active: {}",
      width, height, max_framerate, min_bitrate_bps, target_bitrate_bps, max_bitrate_bps, max_qp,
      num_temporal_layers ? static_cast<int>(*num_temporal_layers) : -1, active);
  if (scale_resolution_down_by > 0) text += fmt::format(", scale_resolution_down_by: {}", scale_resolution_down_by);
  if (scalability_mode) text += fmt::format(", scalability_mode: {}", ScalabilityModeToString(*scalability_mode));
  return text + "}";
}

std::string VideoEncoderConfig::ToString() const {
  std::string layers;
  for (const VideoStream& layer : simulcast_layers) {
    if (!layers.empty()) layers += ", ";
    layers += layer.ToString();
  }
  return fmt::format(
      "{{codec_type: {}, format: {}, content_type: {}, min_transmit_bitrate_bps: {}, max_bitrate_bps: {}, "
      "number_of_streams: {}, simulcast_layers: [{}]}}",
      CodecTypeToPayloadString(codec_type), video_format.name,
      content_type == ContentType::kScreen ? "kScreen" : "kRealtimeVideo", min_transmit_bitrate_bps,
      max_bitrate_bps, number_of_streams, layers);
}

void VideoEncoderConfig::EncoderSpecificSettings::FillEncoderSpecificSettings(VideoCodec* codec_struct) const {
  if (codec_struct->codecType == kVideoCodecVP8) {
    FillVideoCodecVp8(codec_struct->VP8());
  } else if (codec_struct->codecType == kVideoCodecVP9) {
    FillVideoCodecVp9(codec_struct->VP9());
  }
}

// The base knows no codec: settings of another codec leave the struct alone.
void VideoEncoderConfig::EncoderSpecificSettings::FillVideoCodecVp8(VideoCodecVP8* /*vp8_settings*/) const {}
void VideoEncoderConfig::EncoderSpecificSettings::FillVideoCodecVp9(VideoCodecVP9* /*vp9_settings*/) const {}

}  // namespace webrtc
