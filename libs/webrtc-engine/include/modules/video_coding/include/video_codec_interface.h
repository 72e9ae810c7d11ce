#pragma once

// What an encoder tells the packetizer about each frame beyond the bytes:
// the layer it belongs to and whether it may be dropped. Filled by the
// encoder next to the EncodedImage; plain value.

#include <cstdint>
#include <optional>

#include "api/video/video_codec_type.h"
#include "api/video_codecs/scalability_mode.h"
#include "modules/video_coding/codecs/h264/include/h264_globals.h"
#include "modules/video_coding/include/video_error_codes.h"

namespace webrtc {

inline constexpr uint8_t kNoTemporalIdx = 0xFF;
inline constexpr int kNoKeyIdx = -1;

struct CodecSpecificInfoVP8 {
  bool nonReference = false;
  uint8_t temporalIdx = kNoTemporalIdx;
  // The frame only references the base layer, so a receiver can switch up to
  // this layer here.
  bool layerSync = false;
  int8_t keyIdx = kNoKeyIdx;
};

struct CodecSpecificInfoVP9 {
  bool first_frame_in_picture = true;
  bool inter_pic_predicted = false;
  bool flexible_mode = false;
  bool ss_data_available = false;
  bool non_ref_for_inter_layer_pred = true;
  uint8_t temporal_idx = kNoTemporalIdx;
  bool temporal_up_switch = false;
  bool inter_layer_predicted = false;
  uint8_t num_spatial_layers = 1;
  bool first_active_layer = true;
};

struct CodecSpecificInfoH264 {
  H264PacketizationMode packetization_mode = H264PacketizationMode::NonInterleaved;
  uint8_t temporal_idx = kNoTemporalIdx;
  bool base_layer_sync = false;
  bool idr_frame = false;
};

// Only the member of the frame's codec is meaningful.
struct CodecSpecificInfoUnion {
  CodecSpecificInfoVP8 VP8;
  CodecSpecificInfoVP9 VP9;
  CodecSpecificInfoH264 H264;
};

struct CodecSpecificInfo {
  VideoCodecType codecType = kVideoCodecGeneric;
  CodecSpecificInfoUnion codecSpecific;
  // The last image of a picture (with spatial layers, the top layer).
  bool end_of_picture = true;
  std::optional<ScalabilityMode> scalability_mode;
};

}  // namespace webrtc
