#include "api/video_codecs/video_encoder.h"

#include <algorithm>

#include "api/video_codecs/video_encoder_factory.h"

namespace webrtc {

VideoEncoder::EncoderInfo::EncoderInfo() {
  // One layer sending every frame, unless the encoder says otherwise.
  fps_allocation[0].push_back(kMaxFramerateFraction);
}

std::string VideoEncoder::EncoderInfo::ToString() const {
  std::string text = "EncoderInfo { ScalingSettings { ";
  if (scaling_settings.thresholds) {
    text += "Thresholds { low = " + std::to_string(scaling_settings.thresholds->low) +
            ", high = " + std::to_string(scaling_settings.thresholds->high) + "}, ";
  }
  text += "min_pixels_per_frame = " + std::to_string(scaling_settings.min_pixels_per_frame) + " }";
  text += ", requested_resolution_alignment = " + std::to_string(requested_resolution_alignment);
  text += ", supports_native_handle = " + std::string(supports_native_handle ? "true" : "false");
  text += ", implementation_name = '" + implementation_name + "'";
  text += ", has_trusted_rate_controller = " + std::string(has_trusted_rate_controller ? "true" : "false");
  text += ", is_hardware_accelerated = " + std::string(is_hardware_accelerated ? "true" : "false");
  text += ", supports_simulcast = " + std::string(supports_simulcast ? "true" : "false");
  return text + " }";
}

VideoCodecVP8 VideoEncoder::GetDefaultVp8Settings() { return VideoCodecVP8{}; }

VideoCodecVP9 VideoEncoder::GetDefaultVp9Settings() { return VideoCodecVP9{}; }

VideoCodecH264 VideoEncoder::GetDefaultH264Settings() { return VideoCodecH264{}; }

VideoEncoderFactory::CodecSupport VideoEncoderFactory::QueryCodecSupport(
    const SdpVideoFormat& format, std::optional<std::string> scalability_mode) const {
  CodecSupport support;
  for (const SdpVideoFormat& supported : GetSupportedFormats()) {
    if (!format.IsSameCodec(supported)) continue;
    if (!scalability_mode) {
      support.is_supported = true;
      break;
    }
    const std::optional<ScalabilityMode> mode = ScalabilityModeFromString(*scalability_mode);
    if (mode && std::find(supported.scalability_modes.begin(), supported.scalability_modes.end(), *mode) !=
                    supported.scalability_modes.end()) {
      support.is_supported = true;
      break;
    }
  }
  return support;
}

}  // namespace webrtc
