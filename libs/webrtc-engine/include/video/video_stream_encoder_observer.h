#pragma once

// Statistics of a VideoStreamEncoder: frames in, frames sent or dropped
// and why, reconfigurations, pauses and the encode usage. Every callback
// runs on the encoder queue and does nothing by default. Owned by the
// caller, which keeps it until the encoder has stopped.

#include <string>
#include <vector>

#include "api/video/encoded_image.h"
#include "api/video/video_adaptation_counters.h"
#include "api/video/video_adaptation_reason.h"
#include "api/video/video_bitrate_allocation.h"
#include "api/video_codecs/video_codec.h"
#include "modules/video_coding/include/video_codec_interface.h"
#include "video/adaptation/overuse_frame_detector.h"
#include "video/config/video_encoder_config.h"

namespace webrtc {

struct EncoderImplementation {
  const std::string& name;
  bool is_hardware_accelerated;
};

class VideoStreamEncoderObserver : public CpuOveruseMetricsObserver {
public:
  struct AdaptationSettings {
    AdaptationSettings() = default;
    AdaptationSettings(bool resolution_scaling_enabled, bool framerate_scaling_enabled)
        : resolution_scaling_enabled(resolution_scaling_enabled), framerate_scaling_enabled(framerate_scaling_enabled) {}

    bool resolution_scaling_enabled = false;
    bool framerate_scaling_enabled = false;
  };

  enum class DropReason { kSource, kEncoderQueue, kEncoder, kMediaOptimization, kCongestionWindow };

  ~VideoStreamEncoderObserver() override = default;

  virtual void OnIncomingFrame(int /*width*/, int /*height*/) {}
  virtual void OnSendEncodedImage(const EncodedImage& /*encoded_image*/, const CodecSpecificInfo* /*codec_info*/) {}
  virtual void OnEncoderImplementationChanged(EncoderImplementation /*implementation*/) {}
  virtual void OnFrameDropped(DropReason /*reason*/) {}
  // Also reports configurations that could not be applied (an unknown
  // codec, an encoder that would not start): then `streams` is empty.
  virtual void OnEncoderReconfigured(const VideoEncoderConfig& /*encoder_config*/,
                                     const std::vector<VideoStream>& /*streams*/) {}
  virtual void OnAdaptationChanged(VideoAdaptationReason /*reason*/, const VideoAdaptationCounters& /*cpu_steps*/,
                                   const VideoAdaptationCounters& /*quality_steps*/) {}
  virtual void ClearAdaptationStats() {}
  virtual void UpdateAdaptationSettings(AdaptationSettings /*cpu_settings*/, AdaptationSettings /*quality_settings*/) {}
  virtual void OnMinPixelLimitReached() {}
  virtual void OnInitialQualityResolutionAdaptDown() {}
  // True when a zero target paused the encoder, false when it resumed.
  virtual void OnSuspendChange(bool /*is_suspended*/) {}
  virtual void OnBitrateAllocationUpdated(const VideoCodec& /*codec*/, const VideoBitrateAllocation& /*allocation*/) {}
  virtual void OnEncoderInternalScalerUpdate(bool /*is_scaled*/) {}
  virtual int GetInputFrameRate() const { return 0; }
};

}  // namespace webrtc
