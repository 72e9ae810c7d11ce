#include "media/video_send_stream.h"

#include <gst/gst.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "api/units/timestamp.h"
#include "api/video/i420_buffer.h"
#include "api/video/video_bitrate_allocation.h"
#include "api/video_codecs/video_codec.h"
#include "api/video_codecs/video_encoder_factory.h"
#include "media/rtp_codecs.h"
#include "media/send_chain.h"
#include "rtc_base/thread.h"

namespace webrtc_engine {

namespace {

constexpr double kDefaultFramerate = 30.0;
constexpr int kMinSide = 16;

int64_t nowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int evenAtLeast(double value) {
  const int rounded = static_cast<int>(value) & ~1;
  return std::max(rounded, kMinSide);
}

}  // namespace

VideoSendStream::VideoSendStream(webrtc::VideoEncoderFactory* factory, const RtpCodec& codec, SendChain* chain,
                                 int maxPacketSize)
    : m_factory(factory), m_codec(codec), m_chain(chain), m_maxPacketSize(maxPacketSize),
      m_thread(rtc::Thread::Create()) {
  LossBasedBitrateEstimator::Config config;
  config.maxBitrateBps = kDefaultMaxBitrateBps;
  m_estimator = LossBasedBitrateEstimator(config);
  m_thread->SetName("video-encoder", nullptr);
  m_thread->Start();
}

VideoSendStream::~VideoSendStream() { stop(); }

void VideoSendStream::setTrack(rtc::scoped_refptr<webrtc::VideoTrackInterface> track) {
  std::lock_guard lock(m_trackMutex);
  if (m_stopped) return;
  if (m_track == track) return;
  if (m_track) m_track->RemoveSink(this);
  m_track = std::move(track);
  if (m_track) {
    rtc::VideoSinkWants wants;
    // No rotation header extension goes out: frames must arrive upright.
    wants.rotation_applied = true;
    m_track->AddOrUpdateSink(this, wants);
    m_keyFrameRequested = true;
  }
}

void VideoSendStream::setEncoding(const webrtc::RtpEncodingParameters& encoding,
                                  std::optional<webrtc::DegradationPreference> preference) {
  {
    std::lock_guard lock(m_mutex);
    m_encoding.parameters = encoding;
    m_encoding.preference = preference;
  }
  m_thread->PostTask([this] { updateRates(); });
}

void VideoSendStream::setSending(bool sending) {
  if (sending && !m_sending) m_keyFrameRequested = true;
  m_sending = sending;
}

void VideoSendStream::requestKeyFrame() {
  ++m_keyFramesRequested;
  m_keyFrameRequested = true;
}

void VideoSendStream::onReceiverReport(double fractionLost, std::optional<webrtc::TimeDelta> roundTrip) {
  m_thread->PostTask([this, fractionLost, roundTrip] {
    m_estimator.onReceiverReport(fractionLost, roundTrip, webrtc::Timestamp::Micros(nowUs()));
    if (m_encoder) {
      m_encoder->OnPacketLossRateUpdate(static_cast<float>(fractionLost));
      if (roundTrip) m_encoder->OnRttUpdate(roundTrip->ms());
    }
    updateRates();
  });
}

void VideoSendStream::stop() {
  {
    std::lock_guard lock(m_trackMutex);
    if (m_stopped.exchange(true)) return;
    if (m_track) m_track->RemoveSink(this);
    m_track = nullptr;
  }
  m_thread->BlockingCall([this] {
    if (m_encoder) m_encoder->Release();
    m_encoder.reset();
  });
  m_thread->Stop();
  std::lock_guard lock(m_mutex);
  m_pending.reset();
}

void VideoSendStream::OnFrame(const webrtc::VideoFrame& frame) {
  // Frames before the connection is up would sit in webrtcbin's held pad and
  // go out late: drop them instead of queueing.
  if (!m_sending || m_stopped || !frame.video_frame_buffer()) return;
  std::lock_guard lock(m_mutex);
  m_pending = frame;
  if (m_scheduled) return;
  m_scheduled = true;
  m_thread->PostTask([this] { encodePending(); });
}

void VideoSendStream::encodePending() {
  std::optional<webrtc::VideoFrame> frame;
  Encoding encoding;
  {
    std::lock_guard lock(m_mutex);
    frame = std::move(m_pending);
    m_pending.reset();
    m_scheduled = false;
    encoding = m_encoding;
  }
  if (!frame || !m_sending || m_encoderFailed) return;
  m_applied = encoding;
  const webrtc::RtpEncodingParameters& parameters = encoding.parameters;
  if (!parameters.active || (parameters.max_framerate && *parameters.max_framerate <= 0)) {
    updateRates();  // pauses a running encoder
    return;
  }
  if (dropForFrameRate()) return;
  // Keeping the frame rate means the encoder may not skip frames to meet
  // its rate; that is set when it starts, so a change restarts it.
  const bool frameDropping = encoding.preference != webrtc::DegradationPreference::MAINTAIN_FRAMERATE &&
                             encoding.preference != webrtc::DegradationPreference::DISABLED;
  if (m_encoder && frameDropping != m_frameDropping) {
    m_encoder->Release();
    m_encoder.reset();
  }
  m_frameDropping = frameDropping;

  webrtc::VideoFrame input = scaled(*frame);
  if (input.rtp_timestamp() == 0) {
    // The encoded frame carries this 90 kHz time; like the capture side of
    // the real stack, take it from the capture time.
    const int64_t captureUs = input.timestamp_us() != 0 ? input.timestamp_us() : nowUs();
    input.set_rtp_timestamp(static_cast<uint32_t>(captureUs * 90 / 1000));
  }
  if (!ensureEncoder(input.width(), input.height())) return;
  updateRates();
  const bool key = m_keyFrameRequested.exchange(false);
  const std::vector<webrtc::VideoFrameType> types{key ? webrtc::VideoFrameType::kVideoFrameKey
                                                      : webrtc::VideoFrameType::kVideoFrameDelta};
  const int64_t now = nowUs();
  m_lastEncodeUs = now;
  m_recentFramesUs.push_back(now);
  while (!m_recentFramesUs.empty() && m_recentFramesUs.front() <= now - 1'000'000) m_recentFramesUs.pop_front();
  m_framesPerSecond = static_cast<double>(m_recentFramesUs.size());
  if (m_encoder->Encode(input, &types) != WEBRTC_VIDEO_CODEC_OK && key) m_keyFrameRequested = true;
}

bool VideoSendStream::dropForFrameRate() {
  const std::optional<double> limit = m_applied.parameters.max_framerate;
  if (!limit || m_lastEncodeUs == 0) return false;
  // A little slack so that a source at exactly the limit is not halved.
  const auto interval = static_cast<int64_t>(1e6 / *limit * 0.85);
  return nowUs() - m_lastEncodeUs < interval;
}

webrtc::VideoFrame VideoSendStream::scaled(const webrtc::VideoFrame& frame) const {
  const webrtc::RtpEncodingParameters& parameters = m_applied.parameters;
  const int width = frame.width();
  const int height = frame.height();
  double factor = 1.0;
  if (parameters.requested_resolution && parameters.requested_resolution->width > 0 &&
      parameters.requested_resolution->height > 0) {
    factor = std::max({1.0, static_cast<double>(width) / parameters.requested_resolution->width,
                       static_cast<double>(height) / parameters.requested_resolution->height});
  } else if (parameters.scale_resolution_down_by && *parameters.scale_resolution_down_by > 1.0) {
    factor = *parameters.scale_resolution_down_by;
  }
  if (factor <= 1.0) return frame;
  const int targetWidth = std::min(width, evenAtLeast(width / factor));
  const int targetHeight = std::min(height, evenAtLeast(height / factor));
  if (targetWidth == width && targetHeight == height) return frame;
  rtc::scoped_refptr<webrtc::I420BufferInterface> source = frame.video_frame_buffer()->ToI420();
  if (!source) return frame;
  rtc::scoped_refptr<webrtc::I420Buffer> buffer = webrtc::I420Buffer::Create(targetWidth, targetHeight);
  buffer->ScaleFrom(*source);
  webrtc::VideoFrame result = frame;
  result.set_video_frame_buffer(buffer);
  result.clear_update_rect();
  return result;
}

bool VideoSendStream::ensureEncoder(int width, int height) {
  if (m_encoder) return true;
  if (m_factory != nullptr) m_encoder = m_factory->CreateVideoEncoder(RtpCodecs::ToVideoFormat(m_codec));
  if (!m_encoder) {
    GST_WARNING("no encoder for %s", m_codec.name.c_str());
    m_encoderFailed = true;
    return false;
  }
  webrtc::VideoCodec settings;
  settings.codecType = webrtc::PayloadStringToCodecType(m_codec.name);
  settings.width = static_cast<uint16_t>(width);
  settings.height = static_cast<uint16_t>(height);
  const int64_t target = m_estimator.targetBitrateBps();
  settings.startBitrate = static_cast<unsigned int>(target / 1000);
  settings.maxBitrate = static_cast<unsigned int>(kDefaultMaxBitrateBps / 1000);
  settings.minBitrate = 30;
  settings.maxFramerate = static_cast<uint32_t>(m_applied.parameters.max_framerate.value_or(kDefaultFramerate));
  if (settings.maxFramerate == 0) settings.maxFramerate = static_cast<uint32_t>(kDefaultFramerate);
  settings.qpMax = settings.codecType == webrtc::kVideoCodecH264 ? 51 : 56;
  settings.numberOfSimulcastStreams = 1;
  settings.simulcastStream[0].width = width;
  settings.simulcastStream[0].height = height;
  settings.simulcastStream[0].maxFramerate = static_cast<float>(settings.maxFramerate);
  settings.simulcastStream[0].maxBitrate = settings.maxBitrate;
  settings.simulcastStream[0].targetBitrate = settings.startBitrate;
  settings.simulcastStream[0].minBitrate = settings.minBitrate;
  settings.simulcastStream[0].qpMax = settings.qpMax;
  settings.simulcastStream[0].active = true;
  settings.SetFrameDropEnabled(m_frameDropping);
  settings.VP8()->denoisingOn = false;
  settings.VP9()->numberOfSpatialLayers = 1;
  settings.VP9()->denoisingOn = false;
  settings.VP9()->automaticResizeOn = false;
  const webrtc::VideoEncoder::Settings encoderSettings(webrtc::VideoEncoder::Capabilities(false), 1,
                                                        static_cast<size_t>(m_maxPacketSize));
  m_encoder->RegisterEncodeCompleteCallback(this);
  if (m_encoder->InitEncode(&settings, encoderSettings) != WEBRTC_VIDEO_CODEC_OK) {
    GST_WARNING("the %s encoder refused %dx%d", m_codec.name.c_str(), width, height);
    m_encoder.reset();
    m_encoderFailed = true;
    return false;
  }
  {
    std::lock_guard lock(m_nameMutex);
    m_implementation = m_encoder->GetEncoderInfo().implementation_name;
  }
  m_appliedRateBps.reset();
  m_keyFrameRequested = true;
  return true;
}

void VideoSendStream::updateRates() {
  Encoding encoding;
  {
    std::lock_guard lock(m_mutex);
    encoding = m_encoding;
  }
  const webrtc::RtpEncodingParameters& parameters = encoding.parameters;
  const int64_t cap = parameters.max_bitrate_bps ? std::max<int64_t>(*parameters.max_bitrate_bps, 1)
                                                  : kDefaultMaxBitrateBps;
  m_estimator.setMaxBitrate(cap);
  if (!m_encoder) return;
  const bool paused = !parameters.active || (parameters.max_framerate && *parameters.max_framerate <= 0);
  const auto target = paused ? 0u : static_cast<uint32_t>(std::min(m_estimator.targetBitrateBps(), cap));
  const double framerate = parameters.max_framerate.value_or(kDefaultFramerate);
  if (m_appliedRateBps == target && m_appliedFramerate == framerate) return;
  webrtc::VideoBitrateAllocation allocation;
  allocation.SetBitrate(0, 0, target);
  m_encoder->SetRates(webrtc::VideoEncoder::RateControlParameters(allocation, paused ? kDefaultFramerate : framerate));
  m_appliedRateBps = target;
  m_appliedFramerate = framerate;
}

webrtc::EncodedImageCallback::Result VideoSendStream::OnEncodedImage(const webrtc::EncodedImage& image,
                                                                     const webrtc::CodecSpecificInfo*) {
  if (image.size() == 0) return Result(Result::OK);
  ++m_framesEncoded;
  if (image.IsKey()) ++m_keyFramesEncoded;
  if (image._encodedWidth > 0) {
    m_width = static_cast<int>(image._encodedWidth);
    m_height = static_cast<int>(image._encodedHeight);
  }
  if (!m_chain->push(image.data(), image.size(), image.IsKey(), 0, image.RtpTimestamp())) {
    return Result(Result::ERROR_SEND_FAILED);
  }
  return Result(Result::OK, image.RtpTimestamp());
}

void VideoSendStream::fillCounters(MediaStreamCounters& counters) const {
  counters.framesEncoded = m_framesEncoded;
  counters.keyFramesEncoded = m_keyFramesEncoded;
  counters.frameWidth = m_width;
  counters.frameHeight = m_height;
  counters.framesPerSecond = m_framesPerSecond;
  counters.pliCount = m_keyFramesRequested;
  std::lock_guard lock(m_nameMutex);
  counters.encoderImplementation = m_implementation;
}

}  // namespace webrtc_engine
