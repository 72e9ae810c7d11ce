#include "api/video_codecs/video_codec.h"

#include <algorithm>
#include <cctype>
#include "codecs/text_compare.h"

namespace webrtc {

using webrtc_engine::equalsIgnoringCase;

std::string VideoCodec::ToString() const {
  std::string text = "VideoCodec {type: ";
  text += CodecTypeToPayloadString(codecType);
  text += ", mode: ";
  text += mode == VideoCodecMode::kRealtimeVideo ? "Real-time video" : "Screensharing";
  text += ", " + std::to_string(width) + "x" + std::to_string(height);
  text += ", bitrate kbps: [" + std::to_string(minBitrate) + ", " + std::to_string(startBitrate) + ", " +
          std::to_string(maxBitrate) + "]";
  text += ", max fps: " + std::to_string(maxFramerate);
  text += ", qp max: " + std::to_string(qpMax);
  if (m_scalabilityMode) {
    text += ", scalability mode: ";
    text += ScalabilityModeToString(*m_scalabilityMode);
  }
  return text + "}";
}

const char* CodecTypeToPayloadString(VideoCodecType type) {
  switch (type) {
    case kVideoCodecVP8: return "VP8";
    case kVideoCodecVP9: return "VP9";
    case kVideoCodecAV1: return "AV1";
    case kVideoCodecH264: return "H264";
    case kVideoCodecMultiplex: return "Multiplex";
    case kVideoCodecGeneric: return "Generic";
  }
  return "Generic";
}

VideoCodecType PayloadStringToCodecType(absl::string_view name) {
  for (VideoCodecType type : {kVideoCodecVP8, kVideoCodecVP9, kVideoCodecAV1, kVideoCodecH264, kVideoCodecMultiplex}) {
    if (equalsIgnoringCase(name, CodecTypeToPayloadString(type))) return type;
  }
  return kVideoCodecGeneric;
}

}  // namespace webrtc
