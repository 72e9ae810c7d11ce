#pragma once

// The encoder stage of a video send stream, usable on its own (the screen
// share over a data channel runs one): it attaches to a video source
// through a frame cadence adapter, (re)starts an encoder from its factory
// for the configured codec whenever the config or the input size changes,
// keeps the frame rate within the configured maximum, sets the encoder's
// rates from OnBitrateUpdated through a bit rate allocator (zero pauses),
// and hands every encoded image to its EncoderSink with statistics to its
// observer. Created and driven from one owner thread; all of its work and
// every callback run on the encoder queue it owns. Stop() before
// destruction (the destructor stops it too).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "api/field_trials_view.h"
#include "api/rtp_parameters.h"
#include "api/task_queue/task_queue_base.h"
#include "api/units/data_rate.h"
#include "api/units/timestamp.h"
#include "api/video/video_bitrate_allocation.h"
#include "api/video/video_bitrate_allocator.h"
#include "api/video/video_stream_encoder_interface.h"
#include "api/video/video_stream_encoder_settings.h"
#include "api/video_codecs/sdp_video_format.h"
#include "api/video_codecs/video_codec.h"
#include "api/video_codecs/video_encoder.h"
#include "api/video_codecs/video_encoder_factory.h"
#include "system_wrappers/include/clock.h"
#include "video/adaptation/overuse_frame_detector.h"
#include "video/frame_cadence_adapter.h"
#include "video/video_stream_encoder_observer.h"

namespace webrtc {

class VideoStreamEncoder : public VideoStreamEncoderInterface,
                           private EncodedImageCallback,
                           private FrameCadenceAdapterInterface::Callback {
public:
  VideoStreamEncoder(Clock* clock, uint32_t number_of_cores, VideoStreamEncoderObserver* encoder_stats_observer,
                     const VideoStreamEncoderSettings& settings,
                     std::unique_ptr<OveruseFrameDetector> overuse_detector,
                     std::unique_ptr<FrameCadenceAdapterInterface> frame_cadence_adapter,
                     std::unique_ptr<TaskQueueBase, TaskQueueDeleter> encoder_queue,
                     BitrateAllocationCallbackType allocation_cb_type, const FieldTrialsView& field_trials,
                     VideoEncoderFactory::EncoderSelectorInterface* encoder_selector = nullptr);
  ~VideoStreamEncoder() override;

  VideoStreamEncoder(const VideoStreamEncoder&) = delete;
  VideoStreamEncoder& operator=(const VideoStreamEncoder&) = delete;

  void SetSource(rtc::VideoSourceInterface<VideoFrame>* source,
                 const DegradationPreference& degradation_preference) override;
  void SetSink(EncoderSink* sink, bool rotation_applied) override;
  void SetStartBitrate(int start_bitrate_bps) override;
  void SendKeyFrame(const std::vector<VideoFrameType>& layers = {}) override;
  void OnBitrateUpdated(DataRate target_bitrate, DataRate stable_target_bitrate, DataRate link_allocation,
                        uint8_t fraction_lost, int64_t round_trip_time_ms, double cwnd_reduce_ratio) override;
  void ConfigureEncoder(VideoEncoderConfig config, std::size_t max_data_payload_length) override;
  // From a sink or observer callback it only stops the callbacks; the
  // encoder is released right after.
  void Stop() override;

private:
  // EncodedImageCallback, called by the encoder from inside Encode.
  Result OnEncodedImage(const EncodedImage& encoded_image, const CodecSpecificInfo* codec_specific_info) override;
  void OnDroppedFrame(EncodedImageCallback::DropReason reason) override;

  // FrameCadenceAdapterInterface::Callback, on the queue.
  void OnFrame(Timestamp post_time, bool queue_overload, const VideoFrame& frame) override;
  void OnDiscardedFrame() override;
  void RequestRefreshFrame() override;

  // The rest runs on the queue.
  void applyConfig(VideoEncoderConfig config, std::size_t maxPayload);
  bool ensureEncoder();
  bool reconfigure(int width, int height);
  void applyRates();
  void dropFrame(VideoStreamEncoderObserver::DropReason reason);
  bool paused() const { return !m_target || m_target->IsZero(); }
  // Tells the source what we can use (frame rate ceiling); any thread.
  void updateSourceWants(std::optional<int> maxFramerate);

  Clock* const m_clock;
  const uint32_t m_numberOfCores;
  VideoStreamEncoderObserver* const m_observer;
  const VideoStreamEncoderSettings m_settings;
  const BitrateAllocationCallbackType m_allocationCallbackType;
  std::unique_ptr<OveruseFrameDetector> m_overuseDetector;
  std::unique_ptr<FrameCadenceAdapterInterface> m_cadenceAdapter;

  // Owner-thread state, also read by the queue when it updates the wants.
  std::mutex m_sourceMutex;
  rtc::VideoSourceInterface<VideoFrame>* m_source = nullptr;
  rtc::VideoSinkWants m_wants;
  bool m_stopped = false;

  // Queue state.
  bool m_queueStopped = false;
  EncoderSink* m_sink = nullptr;
  std::optional<VideoEncoderConfig> m_config;
  std::size_t m_maxPayload = 1200;
  bool m_configPending = false;
  // The configured codec cannot be encoded; set until the next config.
  bool m_configFailed = false;
  std::unique_ptr<VideoEncoder> m_encoder;
  std::optional<SdpVideoFormat> m_encoderFormat;
  bool m_encoderInitialized = false;
  std::unique_ptr<VideoBitrateAllocator> m_allocator;
  VideoCodec m_codec;
  std::vector<VideoStream> m_streams;
  int m_inputWidth = 0;
  int m_inputHeight = 0;
  bool m_keyFramePending = true;
  std::optional<DataRate> m_target;
  DataRate m_stableTarget = DataRate::Zero();
  DataRate m_linkAllocation = DataRate::Zero();
  std::optional<int> m_startBitrateBps;
  std::optional<VideoBitrateAllocation> m_lastAllocation;
  std::optional<Timestamp> m_lastEncodedPostTime;
  // The frame being encoded, for the stats of what the encoder returns.
  bool m_producedImage = false;

  // Last member: destroyed first, so no task of it outlives the state above.
  std::unique_ptr<TaskQueueBase, TaskQueueDeleter> m_queue;
};

}  // namespace webrtc
