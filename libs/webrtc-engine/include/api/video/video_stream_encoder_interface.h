#pragma once

// A send stream's encoder stage: takes frames from a source, encodes them
// within the bit rate it is told, and hands the encoded images to its
// EncoderSink. Every method may be called from the owner's thread; the work
// and all callbacks happen on the encoder's own queue.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "api/rtp_parameters.h"
#include "api/units/data_rate.h"
#include "api/video/video_bitrate_allocation.h"
#include "api/video/video_frame.h"
#include "api/video/video_frame_type.h"
#include "api/video/video_layers_allocation.h"
#include "api/video/video_source_interface.h"
#include "api/video_codecs/video_encoder.h"
#include "video/config/video_encoder_config.h"

namespace webrtc {

class VideoStreamEncoderInterface {
public:
  // Receives the encoded images and the layout they follow; called on the
  // encoder queue, owned by the caller, which keeps it until Stop().
  class EncoderSink : public EncodedImageCallback {
  public:
    // The streams the encoder was (re)configured with for the current size.
    virtual void OnEncoderConfigurationChanged(std::vector<VideoStream> streams, bool is_svc,
                                               VideoEncoderConfig::ContentType content_type,
                                               int min_transmit_bitrate_bps) = 0;
    virtual void OnBitrateAllocationUpdated(const VideoBitrateAllocation& allocation) = 0;
    virtual void OnVideoLayersAllocationUpdated(VideoLayersAllocation allocation) = 0;
  };

  virtual ~VideoStreamEncoderInterface() = default;

  // Attaches to `source` (null detaches); the preference says what to keep
  // when the encoder has to ask for less.
  virtual void SetSource(rtc::VideoSourceInterface<VideoFrame>* source,
                         const DegradationPreference& degradation_preference) = 0;
  virtual void SetSink(EncoderSink* sink, bool rotation_applied) = 0;
  virtual void SetStartBitrate(int start_bitrate_bps) = 0;
  // The next frame of each listed layer (all when empty) is a key frame.
  virtual void SendKeyFrame(const std::vector<VideoFrameType>& layers = {}) = 0;
  // A target of zero pauses the encoder until a non-zero one comes.
  virtual void OnBitrateUpdated(DataRate target_bitrate, DataRate stable_target_bitrate, DataRate link_allocation,
                                uint8_t fraction_lost, int64_t round_trip_time_ms, double cwnd_reduce_ratio) = 0;
  virtual void ConfigureEncoder(VideoEncoderConfig config, std::size_t max_data_payload_length) = 0;
  // Synchronous: afterwards no callback runs and the encoder is released.
  virtual void Stop() = 0;
};

}  // namespace webrtc
