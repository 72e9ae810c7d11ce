#include "video/video_stream_encoder.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <utility>


#include "api/video/i420_buffer.h"
#include "rtc_base/logging.h"

namespace webrtc {

namespace {

constexpr int kDefaultFramerate = 30;
constexpr unsigned kDefaultQpMax = 56;
// A frame may come this much early and still count as on time for the
// frame rate ceiling: sources pace with jitter.
constexpr double kFrameIntervalTolerance = 0.9;

int64_t steadyMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

unsigned kbpsOf(int bps) { return bps > 0 ? static_cast<unsigned>((bps + 500) / 1000) : 0; }

VideoCodecType codecTypeOf(const VideoEncoderConfig& config) {
  return config.codec_type != kVideoCodecGeneric ? config.codec_type
                                                 : PayloadStringToCodecType(config.video_format.name);
}

}  // namespace

VideoStreamEncoder::VideoStreamEncoder(Clock* clock, uint32_t number_of_cores,
                                       VideoStreamEncoderObserver* encoder_stats_observer,
                                       const VideoStreamEncoderSettings& settings,
                                       std::unique_ptr<OveruseFrameDetector> overuse_detector,
                                       std::unique_ptr<FrameCadenceAdapterInterface> frame_cadence_adapter,
                                       std::unique_ptr<TaskQueueBase, TaskQueueDeleter> encoder_queue,
                                       BitrateAllocationCallbackType allocation_cb_type,
                                       const FieldTrialsView& field_trials,
                                       VideoEncoderFactory::EncoderSelectorInterface* /*encoder_selector*/)
    : m_clock(clock ? clock : Clock::GetRealTimeClock()), m_numberOfCores(std::max(1u, number_of_cores)),
      m_observer(encoder_stats_observer), m_settings(settings), m_allocationCallbackType(allocation_cb_type),
      m_overuseDetector(std::move(overuse_detector)), m_cadenceAdapter(std::move(frame_cadence_adapter)),
      m_queue(std::move(encoder_queue)) {
  if (!m_queue) {
    RTC_LOG(LS_ERROR) << "VideoStreamEncoder: no encoder queue given; nothing will be encoded";
    return;
  }
  if (!m_cadenceAdapter) {
    m_cadenceAdapter = FrameCadenceAdapterInterface::Create(m_clock, m_queue.get(), field_trials);
  }
  m_cadenceAdapter->Initialize(this);
}

VideoStreamEncoder::~VideoStreamEncoder() {
  Stop();
  // Drops whatever is still posted; the state the tasks touch dies after.
  m_queue.reset();
}

void VideoStreamEncoder::SetSource(rtc::VideoSourceInterface<VideoFrame>* source,
                                   const DegradationPreference& degradation_preference) {
  std::lock_guard lock(m_sourceMutex);
  if (m_stopped || !m_cadenceAdapter) return;
  if (m_source && m_source != source) m_source->RemoveSink(m_cadenceAdapter.get());
  m_source = source;
  RTC_LOG(LS_VERBOSE) << "VideoStreamEncoder: source set, degradation preference "
      << DegradationPreferenceToString(degradation_preference);
  if (m_source) m_source->AddOrUpdateSink(m_cadenceAdapter.get(), m_wants);
}

void VideoStreamEncoder::SetSink(EncoderSink* sink, bool rotation_applied) {
  {
    std::lock_guard lock(m_sourceMutex);
    m_wants.rotation_applied = rotation_applied;
    if (m_source && !m_stopped && m_cadenceAdapter) m_source->AddOrUpdateSink(m_cadenceAdapter.get(), m_wants);
  }
  if (!m_queue) return;
  m_queue->PostTask([this, sink] {
    if (!m_queueStopped) m_sink = sink;
  });
}

void VideoStreamEncoder::SetStartBitrate(int start_bitrate_bps) {
  if (!m_queue) return;
  m_queue->PostTask([this, start_bitrate_bps] {
    if (!m_queueStopped && start_bitrate_bps > 0) m_startBitrateBps = start_bitrate_bps;
  });
}

void VideoStreamEncoder::SendKeyFrame(const std::vector<VideoFrameType>& /*layers*/) {
  if (!m_queue) return;
  // One spatial layer: any layer asked for means the whole picture.
  m_queue->PostTask([this] {
    if (m_queueStopped) return;
    m_keyFramePending = true;
    RequestRefreshFrame();
  });
}

void VideoStreamEncoder::OnBitrateUpdated(DataRate target_bitrate, DataRate stable_target_bitrate,
                                          DataRate link_allocation, uint8_t /*fraction_lost*/,
                                          int64_t /*round_trip_time_ms*/, double /*cwnd_reduce_ratio*/) {
  if (!m_queue) return;
  m_queue->PostTask([this, target_bitrate, stable_target_bitrate, link_allocation] {
    if (m_queueStopped) return;
    const bool wasPaused = paused();
    m_target = target_bitrate;
    m_stableTarget = stable_target_bitrate;
    m_linkAllocation = link_allocation;
    applyRates();
    if (paused() != wasPaused) {
      RTC_LOG(LS_INFO) << "VideoStreamEncoder: " << (paused() ? "paused" : "resumed") << " at " << target_bitrate.bps()
          << " bps";
      if (m_observer) m_observer->OnSuspendChange(paused());
      // A still screen sends nothing new by itself: ask for the current one.
      if (!paused()) RequestRefreshFrame();
    }
  });
}

void VideoStreamEncoder::ConfigureEncoder(VideoEncoderConfig config, std::size_t max_data_payload_length) {
  if (!m_queue) return;
  m_queue->PostTask([this, config = std::move(config), max_data_payload_length]() mutable {
    if (!m_queueStopped) applyConfig(std::move(config), max_data_payload_length);
  });
}

void VideoStreamEncoder::Stop() {
  {
    std::lock_guard lock(m_sourceMutex);
    if (m_stopped) return;
    m_stopped = true;
    if (m_source) m_source->RemoveSink(m_cadenceAdapter.get());
    m_source = nullptr;
  }
  if (!m_queue) return;
  if (m_cadenceAdapter) m_cadenceAdapter->Shutdown();
  auto release = [this] {
    m_queueStopped = true;
    if (m_encoder) m_encoder->Release();
    m_encoder.reset();
    m_allocator.reset();
    m_sink = nullptr;
  };
  // From one of our own callbacks (maybe inside Encode): waiting on the
  // queue would never end, and the encoder is still in use, so stop the
  // callbacks now and release it once the current task is over.
  if (m_queue->IsCurrent()) {
    m_queueStopped = true;
    m_sink = nullptr;
    m_queue->PostTask(release);
    return;
  }
  std::promise<void> released;
  m_queue->PostTask([&] {
    release();
    released.set_value();
  });
  released.get_future().wait();
}

void VideoStreamEncoder::applyConfig(VideoEncoderConfig config, std::size_t maxPayload) {
  RTC_LOG(LS_INFO) << "VideoStreamEncoder: configured with " << config.ToString();
  m_config = std::move(config);
  m_maxPayload = maxPayload > 0 ? maxPayload : 1200;
  m_configPending = true;
  m_configFailed = false;
  // Report an unusable codec now rather than at the first frame.
  if (!ensureEncoder()) return;
  if (m_inputWidth > 0 && m_inputHeight > 0) reconfigure(m_inputWidth, m_inputHeight);
}

bool VideoStreamEncoder::ensureEncoder() {
  const SdpVideoFormat& format = m_config->video_format;
  if (m_encoder && m_encoderFormat && *m_encoderFormat == format) return true;
  if (m_encoder) m_encoder->Release();
  m_encoder.reset();
  m_encoderFormat.reset();
  m_encoderInitialized = false;
  if (m_settings.encoder_factory) m_encoder = m_settings.encoder_factory->CreateVideoEncoder(format);
  if (!m_encoder) {
    RTC_LOG(LS_ERROR) << "VideoStreamEncoder: no encoder for format \"" << format.name << "\"; frames will be dropped";
    m_configFailed = true;
    if (m_observer) m_observer->OnEncoderReconfigured(*m_config, {});
    return false;
  }
  m_encoderFormat = format;
  m_encoder->RegisterEncodeCompleteCallback(this);
  if (m_observer) {
    const std::string name = m_encoder->GetEncoderInfo().implementation_name;
    m_observer->OnEncoderImplementationChanged({name, m_encoder->GetEncoderInfo().is_hardware_accelerated});
  }
  return true;
}

bool VideoStreamEncoder::reconfigure(int width, int height) {
  m_configPending = false;
  if (!ensureEncoder()) return false;
  const VideoEncoderConfig& config = *m_config;
  std::vector<VideoStream> streams;
  if (config.video_stream_factory) {
    streams = config.video_stream_factory->CreateEncoderStreams(width, height, config);
  } else {
    VideoStream stream = config.simulcast_layers.empty() ? VideoStream{} : config.simulcast_layers.front();
    stream.width = static_cast<std::size_t>(width);
    stream.height = static_cast<std::size_t>(height);
    streams.push_back(stream);
  }
  if (streams.empty() || streams.front().width < 1 || streams.front().height < 1) {
    RTC_LOG(LS_ERROR) << "VideoStreamEncoder: the stream factory gave no stream for " << width << "x" << height;
    m_configFailed = true;
    if (m_observer) m_observer->OnEncoderReconfigured(config, {});
    return false;
  }
  const VideoStream& stream = streams.front();

  VideoCodec codec;
  codec.codecType = codecTypeOf(config);
  codec.width = static_cast<uint16_t>(std::min<std::size_t>(stream.width, UINT16_MAX));
  codec.height = static_cast<uint16_t>(std::min<std::size_t>(stream.height, UINT16_MAX));
  codec.maxFramerate = static_cast<uint32_t>(stream.max_framerate > 0 ? stream.max_framerate : kDefaultFramerate);
  codec.minBitrate = kbpsOf(stream.min_bitrate_bps);
  codec.maxBitrate = kbpsOf(stream.max_bitrate_bps > 0 ? stream.max_bitrate_bps : config.max_bitrate_bps);
  const int startBps = m_startBitrateBps.value_or(stream.target_bitrate_bps);
  codec.startBitrate = std::min(kbpsOf(startBps), codec.maxBitrate > 0 ? codec.maxBitrate : UINT32_MAX);
  codec.qpMax = stream.max_qp > 0 ? static_cast<unsigned>(stream.max_qp) : kDefaultQpMax;
  codec.active = stream.active;
  codec.mode = config.content_type == VideoEncoderConfig::ContentType::kScreen ? VideoCodecMode::kScreensharing
                                                                               : VideoCodecMode::kRealtimeVideo;
  codec.legacy_conference_mode = config.legacy_conference_mode;
  codec.SetFrameDropEnabled(config.frame_drop_enabled);
  *codec.VP8() = VideoEncoder::GetDefaultVp8Settings();
  *codec.VP9() = VideoEncoder::GetDefaultVp9Settings();
  *codec.H264() = VideoEncoder::GetDefaultH264Settings();
  if (config.encoder_specific_settings) config.encoder_specific_settings->FillEncoderSpecificSettings(&codec);
  const auto temporalLayers = static_cast<unsigned char>(std::clamp<std::size_t>(stream.num_temporal_layers.value_or(1), 1, 4));
  codec.VP8()->numberOfTemporalLayers = temporalLayers;
  codec.VP9()->numberOfTemporalLayers = temporalLayers;
  codec.H264()->numberOfTemporalLayers = temporalLayers;
  if (stream.scalability_mode) codec.SetScalabilityMode(*stream.scalability_mode);
  codec.numberOfSimulcastStreams = 1;
  SimulcastStream& simulcast = codec.simulcastStream[0];
  simulcast.width = codec.width;
  simulcast.height = codec.height;
  simulcast.maxFramerate = static_cast<float>(codec.maxFramerate);
  simulcast.numberOfTemporalLayers = temporalLayers;
  simulcast.minBitrate = codec.minBitrate;
  simulcast.targetBitrate = kbpsOf(stream.target_bitrate_bps);
  simulcast.maxBitrate = codec.maxBitrate;
  simulcast.qpMax = codec.qpMax;
  simulcast.active = codec.active;
  SpatialLayer& spatial = codec.spatialLayers[0];
  spatial.width = codec.width;
  spatial.height = codec.height;
  spatial.maxFramerate = simulcast.maxFramerate;
  spatial.numberOfTemporalLayers = temporalLayers;
  spatial.minBitrate = simulcast.minBitrate;
  spatial.targetBitrate = simulcast.targetBitrate;
  spatial.maxBitrate = simulcast.maxBitrate;
  spatial.qpMax = simulcast.qpMax;
  spatial.active = simulcast.active;

  const VideoEncoder::Settings settings(m_settings.capabilities, static_cast<int>(m_numberOfCores), m_maxPayload);
  m_encoderInitialized = false;
  const int result = m_encoder->InitEncode(&codec, settings);
  if (result != WEBRTC_VIDEO_CODEC_OK) {
    RTC_LOG(LS_ERROR) << "VideoStreamEncoder: the encoder would not start (" << result << ") with " << codec.ToString();
    m_configFailed = true;
    if (m_observer) m_observer->OnEncoderReconfigured(config, {});
    return false;
  }
  m_encoderInitialized = true;
  m_codec = codec;
  m_streams = streams;
  m_allocator = m_settings.bitrate_allocator_factory
                    ? m_settings.bitrate_allocator_factory->CreateVideoBitrateAllocator(codec)
                    : nullptr;
  m_lastAllocation.reset();
  m_keyFramePending = true;
  RTC_LOG(LS_INFO) << "VideoStreamEncoder: encoder (re)started for " << width << "x" << height << ": "
      << codec.ToString();

  if (m_overuseDetector) m_overuseDetector->OnTargetFramerateUpdated(static_cast<int>(codec.maxFramerate));
  if (m_observer) m_observer->OnEncoderReconfigured(config, streams);
  if (m_sink) {
    const bool svc = codec.codecType == kVideoCodecVP9 && codec.VP9()->numberOfSpatialLayers > 1;
    m_sink->OnEncoderConfigurationChanged(streams, svc, config.content_type, config.min_transmit_bitrate_bps);
  }
  updateSourceWants(static_cast<int>(codec.maxFramerate));
  applyRates();
  return true;
}

void VideoStreamEncoder::applyRates() {
  if (!m_encoder || !m_encoderInitialized) return;
  const double framerate = m_codec.maxFramerate > 0 ? m_codec.maxFramerate : kDefaultFramerate;
  VideoBitrateAllocation allocation;
  if (!paused()) {
    const VideoBitrateAllocationParameters parameters(*m_target, m_stableTarget, framerate);
    if (m_allocator) {
      allocation = m_allocator->Allocate(parameters);
    } else {
      const int64_t cap = m_codec.maxBitrate > 0 ? int64_t(m_codec.maxBitrate) * 1000 : m_target->bps();
      allocation.SetBitrate(0, 0, static_cast<uint32_t>(std::min(m_target->bps_or(cap), cap)));
    }
  }
  m_encoder->SetRates(VideoEncoder::RateControlParameters(allocation, framerate, m_linkAllocation));
  if (m_lastAllocation && *m_lastAllocation == allocation) return;
  m_lastAllocation = allocation;
  if (m_observer) m_observer->OnBitrateAllocationUpdated(m_codec, allocation);
  if (!m_sink || !m_config) return;
  const bool screen = m_config->content_type == VideoEncoderConfig::ContentType::kScreen;
  switch (m_allocationCallbackType) {
    case BitrateAllocationCallbackType::kVideoBitrateAllocation: m_sink->OnBitrateAllocationUpdated(allocation); break;
    case BitrateAllocationCallbackType::kVideoBitrateAllocationWhenScreenSharing:
      if (screen) m_sink->OnBitrateAllocationUpdated(allocation);
      break;
    case BitrateAllocationCallbackType::kVideoLayersAllocation: {
      VideoLayersAllocation layers;
      layers.resolution_and_frame_rate_is_valid = true;
      if (allocation.get_sum_bps() > 0) {
        VideoLayersAllocation::SpatialLayer layer;
        for (uint32_t rate : allocation.GetTemporalLayerAllocation(0)) {
          const DataRate below = layer.target_bitrate_per_temporal_layer.empty()
                                     ? DataRate::Zero()
                                     : layer.target_bitrate_per_temporal_layer.back();
          layer.target_bitrate_per_temporal_layer.push_back(below + DataRate::BitsPerSec(rate));
        }
        layer.width = m_codec.width;
        layer.height = m_codec.height;
        layer.frame_rate_fps = static_cast<uint8_t>(std::min(m_codec.maxFramerate, 255u));
        layers.active_spatial_layers.push_back(std::move(layer));
      }
      m_sink->OnVideoLayersAllocationUpdated(std::move(layers));
      break;
    }
  }
}

void VideoStreamEncoder::dropFrame(VideoStreamEncoderObserver::DropReason reason) {
  if (m_queueStopped) return;
  if (m_observer) m_observer->OnFrameDropped(reason);
  if (m_sink && reason != VideoStreamEncoderObserver::DropReason::kSource) {
    m_sink->OnDroppedFrame(reason == VideoStreamEncoderObserver::DropReason::kEncoder
                               ? EncodedImageCallback::DropReason::kDroppedByEncoder
                               : EncodedImageCallback::DropReason::kDroppedByMediaOptimizations);
  }
}

void VideoStreamEncoder::OnFrame(Timestamp post_time, bool /*queue_overload*/, const VideoFrame& frame) {
  if (m_queueStopped) return;
  const int width = frame.width();
  const int height = frame.height();
  if (m_observer) m_observer->OnIncomingFrame(width, height);
  if (!frame.video_frame_buffer() || width < 1 || height < 1) {
    RTC_LOG(LS_ERROR) << "VideoStreamEncoder: dropping a frame without pixels (" << width << "x" << height << ")";
    dropFrame(VideoStreamEncoderObserver::DropReason::kSource);
    return;
  }
  if (!m_config) {
    dropFrame(VideoStreamEncoderObserver::DropReason::kEncoderQueue);
    return;
  }
  const bool sizeChanged = width != m_inputWidth || height != m_inputHeight;
  m_inputWidth = width;
  m_inputHeight = height;
  if (sizeChanged && !m_configPending && m_encoderInitialized) {
    RTC_LOG(LS_INFO) << "VideoStreamEncoder: input size now " << width << "x" << height;
  }
  // A codec without an encoder stays so until the next config; a size the
  // encoder refused may still work at another size.
  if ((sizeChanged || m_configPending) && m_encoder) {
    m_configFailed = false;
    reconfigure(width, height);
  }
  if (m_configFailed || !m_encoderInitialized) {
    dropFrame(VideoStreamEncoderObserver::DropReason::kEncoder);
    return;
  }
  if (paused()) {
    dropFrame(VideoStreamEncoderObserver::DropReason::kMediaOptimization);
    return;
  }
  if (m_codec.maxFramerate > 0 && m_lastEncodedPostTime) {
    const int64_t minIntervalUs = static_cast<int64_t>(kFrameIntervalTolerance * 1e6 / m_codec.maxFramerate);
    if ((post_time - *m_lastEncodedPostTime).us() < minIntervalUs) {
      dropFrame(VideoStreamEncoderObserver::DropReason::kMediaOptimization);
      return;
    }
  }
  m_lastEncodedPostTime = post_time;

  VideoFrame input = frame;
  const int64_t captureUs = frame.timestamp_us() > 0 ? frame.timestamp_us() : post_time.us();
  input.set_timestamp_us(captureUs);
  // RTP time follows the capture time, as a send stream's would.
  input.set_rtp_timestamp(static_cast<uint32_t>(captureUs / 1000 * 90));
  if (width != m_codec.width || height != m_codec.height) {
    // The stream is smaller than the input (a scale-down or a size ceiling).
    const rtc::scoped_refptr<I420BufferInterface> source = frame.video_frame_buffer()->ToI420();
    rtc::scoped_refptr<I420Buffer> scaled = I420Buffer::Create(m_codec.width, m_codec.height);
    if (!source || !scaled) {
      dropFrame(VideoStreamEncoderObserver::DropReason::kEncoder);
      return;
    }
    scaled->ScaleFrom(*source);
    input.set_video_frame_buffer(scaled);
    input.clear_update_rect();
  }

  const std::vector<VideoFrameType> types{m_keyFramePending ? VideoFrameType::kVideoFrameKey
                                                            : VideoFrameType::kVideoFrameDelta};
  if (m_overuseDetector) m_overuseDetector->FrameCaptured(input, post_time.us());
  m_producedImage = false;
  const int64_t startUs = steadyMicros();
  const int32_t result = m_encoder->Encode(input, &types);
  const int64_t encodeUs = steadyMicros() - startUs;
  if (m_queueStopped) return;  // stopped from the sink
  if (result != WEBRTC_VIDEO_CODEC_OK) {
    RTC_LOG(LS_ERROR) << "VideoStreamEncoder: encoding a " << width << "x" << height << " frame failed (" << result
        << ")";
    dropFrame(VideoStreamEncoderObserver::DropReason::kEncoder);
    return;
  }
  if (m_overuseDetector) {
    m_overuseDetector->FrameSent(input.rtp_timestamp(), m_clock->TimeInMicroseconds(), captureUs,
                                 m_producedImage ? std::optional<int>(static_cast<int>(encodeUs)) : std::nullopt);
  }
}

void VideoStreamEncoder::OnDiscardedFrame() {
  if (!m_queueStopped) dropFrame(VideoStreamEncoderObserver::DropReason::kSource);
}

void VideoStreamEncoder::RequestRefreshFrame() {
  std::lock_guard lock(m_sourceMutex);
  if (m_source && !m_stopped) m_source->RequestRefreshFrame();
}

void VideoStreamEncoder::updateSourceWants(std::optional<int> maxFramerate) {
  std::lock_guard lock(m_sourceMutex);
  if (maxFramerate) m_wants.max_framerate_fps = *maxFramerate;
  if (m_source && !m_stopped) m_source->AddOrUpdateSink(m_cadenceAdapter.get(), m_wants);
}

EncodedImageCallback::Result VideoStreamEncoder::OnEncodedImage(const EncodedImage& encoded_image,
                                                                const CodecSpecificInfo* codec_specific_info) {
  if (m_queueStopped) return Result(Result::ERROR_SEND_FAILED);
  m_producedImage = true;
  if (encoded_image.IsKey()) m_keyFramePending = false;
  if (m_observer) m_observer->OnSendEncodedImage(encoded_image, codec_specific_info);
  if (!m_sink) return Result(Result::ERROR_SEND_FAILED);
  return m_sink->OnEncodedImage(encoded_image, codec_specific_info);
}

void VideoStreamEncoder::OnDroppedFrame(EncodedImageCallback::DropReason reason) {
  if (m_queueStopped) return;
  dropFrame(reason == EncodedImageCallback::DropReason::kDroppedByEncoder
                ? VideoStreamEncoderObserver::DropReason::kEncoder
                : VideoStreamEncoderObserver::DropReason::kMediaOptimization);
}

}  // namespace webrtc
