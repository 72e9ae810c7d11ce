#pragma once

// The settings a video encoder is started with (VideoEncoder::InitEncode):
// codec, size, bit rate bounds in kbps, frame rate, quantiser ceiling,
// layering and the codec-specific knobs. Plain value, copied by whoever
// starts an encoder.

#include <cstdint>
#include <optional>
#include <string>

#include "absl/strings/string_view.h"
#include "api/video/video_codec_constants.h"
#include "api/video/video_codec_type.h"
#include "api/video_codecs/scalability_mode.h"

namespace webrtc {

enum class VideoCodecMode { kRealtimeVideo, kScreensharing };

enum class VideoCodecComplexity { kComplexityLow = -1, kComplexityNormal = 0, kComplexityHigh = 1, kComplexityHigher = 2, kComplexityMax = 3 };

// Whether VP9 spatial layers predict from the layer below.
enum class InterLayerPredMode : int { kOff = 0, kOn = 1, kOnKeyPic = 2 };

struct VideoCodecVP8 {
  VideoCodecComplexity complexity = VideoCodecComplexity::kComplexityNormal;
  unsigned char numberOfTemporalLayers = 1;
  bool denoisingOn = true;
  bool automaticResizeOn = false;
  // Frames between automatic key frames; 0 turns them off.
  int keyFrameInterval = 3000;

  friend bool operator==(const VideoCodecVP8&, const VideoCodecVP8&) = default;
};

struct VideoCodecVP9 {
  VideoCodecComplexity complexity = VideoCodecComplexity::kComplexityNormal;
  unsigned char numberOfTemporalLayers = 1;
  bool denoisingOn = true;
  int keyFrameInterval = 3000;
  bool adaptiveQpMode = true;
  bool automaticResizeOn = true;
  unsigned char numberOfSpatialLayers = 1;
  bool flexibleMode = false;
  InterLayerPredMode interLayerPred = InterLayerPredMode::kOn;

  friend bool operator==(const VideoCodecVP9&, const VideoCodecVP9&) = default;
};

struct VideoCodecH264 {
  int keyFrameInterval = 3000;
  uint8_t numberOfTemporalLayers = 1;

  friend bool operator==(const VideoCodecH264&, const VideoCodecH264&) = default;
};

struct SimulcastStream {
  int width = 0;
  int height = 0;
  float maxFramerate = 0;
  unsigned char numberOfTemporalLayers = 1;
  unsigned int maxBitrate = 0;     // kbps
  unsigned int targetBitrate = 0;  // kbps
  unsigned int minBitrate = 0;     // kbps
  unsigned int qpMax = 0;
  bool active = false;

  friend bool operator==(const SimulcastStream&, const SimulcastStream&) = default;
};

struct SpatialLayer {
  int width = 0;
  int height = 0;
  float maxFramerate = 0;
  unsigned char numberOfTemporalLayers = 1;
  unsigned int maxBitrate = 0;     // kbps
  unsigned int targetBitrate = 0;  // kbps
  unsigned int minBitrate = 0;     // kbps
  unsigned int qpMax = 0;
  bool active = false;

  friend bool operator==(const SpatialLayer&, const SpatialLayer&) = default;
};

class VideoCodec {
public:
  VideoCodec() = default;

  VideoCodecVP8* VP8() { return &m_vp8; }
  const VideoCodecVP8& VP8() const { return m_vp8; }
  VideoCodecVP9* VP9() { return &m_vp9; }
  const VideoCodecVP9& VP9() const { return m_vp9; }
  VideoCodecH264* H264() { return &m_h264; }
  const VideoCodecH264& H264() const { return m_h264; }

  std::optional<ScalabilityMode> GetScalabilityMode() const { return m_scalabilityMode; }
  void SetScalabilityMode(ScalabilityMode mode) { m_scalabilityMode = mode; }
  void UnsetScalabilityMode() { m_scalabilityMode.reset(); }

  bool GetFrameDropEnabled() const { return m_frameDropEnabled; }
  void SetFrameDropEnabled(bool enabled) { m_frameDropEnabled = enabled; }

  VideoCodecComplexity GetVideoEncoderComplexity() const { return m_complexity; }
  void SetVideoEncoderComplexity(VideoCodecComplexity complexity) { m_complexity = complexity; }

  // "VideoCodec {type: VP8, mode: Real-time video, 640x360, ...}" for log lines.
  std::string ToString() const;

  friend bool operator==(const VideoCodec&, const VideoCodec&) = default;

  VideoCodecType codecType = kVideoCodecGeneric;
  uint16_t width = 0;
  uint16_t height = 0;
  unsigned int startBitrate = 0;  // kbps
  unsigned int maxBitrate = 0;    // kbps
  unsigned int minBitrate = 0;    // kbps
  uint32_t maxFramerate = 0;
  bool active = true;
  unsigned int qpMax = 0;
  unsigned char numberOfSimulcastStreams = 0;
  SimulcastStream simulcastStream[kMaxSimulcastStreams] = {};
  SpatialLayer spatialLayers[kMaxSpatialLayers] = {};
  VideoCodecMode mode = VideoCodecMode::kRealtimeVideo;
  bool expect_encode_from_texture = false;
  bool legacy_conference_mode = false;

private:
  VideoCodecVP8 m_vp8;
  VideoCodecVP9 m_vp9;
  VideoCodecH264 m_h264;
  std::optional<ScalabilityMode> m_scalabilityMode;
  bool m_frameDropEnabled = false;
  VideoCodecComplexity m_complexity = VideoCodecComplexity::kComplexityNormal;
};

// "VP8", "VP9", "AV1", "H264", "Multiplex" or "Generic".
const char* CodecTypeToPayloadString(VideoCodecType type);
// The type a payload name stands for, ignoring case; Generic when unknown.
VideoCodecType PayloadStringToCodecType(absl::string_view name);

}  // namespace webrtc
