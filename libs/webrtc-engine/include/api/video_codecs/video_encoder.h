#pragma once

// The video encoder interface: started with codec settings, fed raw frames,
// it hands each encoded frame to the registered EncodedImageCallback. An
// encoder belongs to one thread or task queue (the one that calls it); it
// calls the callback from inside Encode on that same thread.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "api/fec_controller_override.h"
#include "api/units/data_rate.h"
#include "api/video/encoded_image.h"
#include "api/video/video_bitrate_allocation.h"
#include "api/video/video_codec_constants.h"
#include "api/video/video_frame.h"
#include "api/video/video_frame_buffer.h"
#include "api/video/video_frame_type.h"
#include "api/video_codecs/video_codec.h"
#include "modules/video_coding/include/video_codec_interface.h"
#include "modules/video_coding/include/video_error_codes.h"

namespace webrtc {

// Receives what an encoder produces; owned by whoever registers it, which
// keeps it alive until the encoder is released.
class EncodedImageCallback {
public:
  virtual ~EncodedImageCallback() = default;

  struct Result {
    enum Error { OK, ERROR_SEND_FAILED };

    explicit Result(Error error) : error(error) {}
    Result(Error error, uint32_t frame_id) : error(error), frame_id(frame_id) {}

    Error error;
    uint32_t frame_id = 0;
    // Asks the encoder to skip the next frame (the send side is congested).
    bool drop_next_frame = false;
  };

  enum class DropReason : uint8_t { kDroppedByMediaOptimizations, kDroppedByEncoder };

  virtual Result OnEncodedImage(const EncodedImage& encoded_image, const CodecSpecificInfo* codec_specific_info) = 0;
  virtual void OnDroppedFrame(DropReason /*reason*/) {}
};

class VideoEncoder {
public:
  struct QpThresholds {
    QpThresholds() = default;
    QpThresholds(int low, int high) : low(low), high(high) {}
    int low = -1;
    int high = -1;
  };

  // When the quality scaler may lower the resolution: QP above `high` for
  // a while means too little bit rate for the size.
  struct ScalingSettings {
  private:
    enum KOff { kOffValue };

  public:
    static constexpr KOff kOff = kOffValue;
    static constexpr int kDefaultMinPixelsPerFrame = 320 * 180;

    ScalingSettings(KOff) {}  // NOLINT: written as ScalingSettings::kOff
    ScalingSettings(int low, int high) : thresholds(QpThresholds(low, high)) {}
    ScalingSettings(int low, int high, int min_pixels)
        : thresholds(QpThresholds(low, high)), min_pixels_per_frame(min_pixels) {}

    std::optional<QpThresholds> thresholds;
    int min_pixels_per_frame = kDefaultMinPixelsPerFrame;
  };

  struct ResolutionBitrateLimits {
    int frame_size_pixels = 0;
    int min_start_bitrate_bps = 0;
    int min_bitrate_bps = 0;
    int max_bitrate_bps = 0;

    friend bool operator==(const ResolutionBitrateLimits&, const ResolutionBitrateLimits&) = default;
  };

  // What the encoder is and can do, for the rest of the send pipeline.
  struct EncoderInfo {
    static constexpr uint8_t kMaxFramerateFraction = std::numeric_limits<uint8_t>::max();

    EncoderInfo();

    // "EncoderInfo { ScalingSettings { ... }, implementation_name = libvpx, ... }".
    std::string ToString() const;

    ScalingSettings scaling_settings{ScalingSettings::kOff};
    int requested_resolution_alignment = 1;
    bool apply_alignment_to_all_simulcast_layers = false;
    bool supports_native_handle = false;
    std::string implementation_name = "unknown";
    bool has_trusted_rate_controller = false;
    bool is_hardware_accelerated = true;
    // Per spatial layer, the share of the frame rate (of 255) up to each
    // temporal layer; empty when there is a single layer.
    std::vector<uint8_t> fps_allocation[kMaxSpatialLayers];
    std::vector<ResolutionBitrateLimits> resolution_bitrate_limits;
    bool supports_simulcast = false;
    std::vector<VideoFrameBuffer::Type> preferred_pixel_formats;
    std::optional<bool> is_qp_trusted;
  };

  struct RateControlParameters {
    RateControlParameters() = default;
    RateControlParameters(const VideoBitrateAllocation& bitrate, double framerate_fps)
        : target_bitrate(bitrate), bitrate(bitrate), framerate_fps(framerate_fps) {}
    RateControlParameters(const VideoBitrateAllocation& bitrate, double framerate_fps, DataRate bandwidth_allocation)
        : target_bitrate(bitrate), bitrate(bitrate), framerate_fps(framerate_fps),
          bandwidth_allocation(bandwidth_allocation) {}

    // What the encoder should aim for, and what it is allowed to send
    // (may be higher, for example to fill up padding).
    VideoBitrateAllocation target_bitrate;
    VideoBitrateAllocation bitrate;
    double framerate_fps = 0.0;
    // What the network can carry for this stream, overhead included.
    DataRate bandwidth_allocation = DataRate::Zero();
  };

  struct LossNotification {
    uint32_t timestamp_of_last_decodable = 0;
    uint32_t timestamp_of_last_received = 0;
    std::optional<bool> dependencies_of_last_received_decodable;
    std::optional<bool> last_received_decodable;
  };

  struct Capabilities {
    explicit Capabilities(bool loss_notification) : loss_notification(loss_notification) {}
    bool loss_notification;
  };

  struct Settings {
    Settings(const Capabilities& capabilities, int number_of_cores, std::size_t max_payload_size)
        : capabilities(capabilities), number_of_cores(number_of_cores), max_payload_size(max_payload_size) {}

    Capabilities capabilities;
    int number_of_cores;
    std::size_t max_payload_size;
  };

  static VideoCodecVP8 GetDefaultVp8Settings();
  static VideoCodecVP9 GetDefaultVp9Settings();
  static VideoCodecH264 GetDefaultH264Settings();

  virtual ~VideoEncoder() = default;

  virtual void SetFecControllerOverride(FecControllerOverride* /*fec_controller_override*/) {}

  // The older form; starts the encoder without loss notifications.
  virtual int32_t InitEncode(const VideoCodec* codec_settings, int32_t number_of_cores, std::size_t max_payload_size) {
    return InitEncode(codec_settings, Settings(Capabilities(false), number_of_cores, max_payload_size));
  }
  // WEBRTC_VIDEO_CODEC_OK, or ERR_PARAMETER for settings it cannot honour.
  virtual int InitEncode(const VideoCodec* codec_settings, const Settings& settings) = 0;

  virtual int32_t RegisterEncodeCompleteCallback(EncodedImageCallback* callback) = 0;
  virtual int32_t Release() = 0;

  // Encodes `frame`; `frame_types` (one per stream, may be null) asks for a
  // key frame with kVideoFrameKey. The result reaches the callback before
  // this returns, or not at all when the frame is dropped.
  virtual int32_t Encode(const VideoFrame& frame, const std::vector<VideoFrameType>* frame_types) = 0;

  // A target of 0 pauses the encoder: frames are then dropped.
  virtual void SetRates(const RateControlParameters& parameters) = 0;

  virtual void OnPacketLossRateUpdate(float /*packet_loss_rate*/) {}
  virtual void OnRttUpdate(int64_t /*rtt_ms*/) {}
  virtual void OnLossNotification(const LossNotification& /*loss_notification*/) {}

  virtual EncoderInfo GetEncoderInfo() const { return EncoderInfo(); }
};

}  // namespace webrtc
