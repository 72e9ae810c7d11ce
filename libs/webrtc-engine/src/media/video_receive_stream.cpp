#include "media/video_receive_stream.h"

#include <gst/gst.h>

#include <utility>

#include "api/video/encoded_image.h"
#include "api/video_codecs/video_codec.h"
#include "api/video_codecs/video_decoder_factory.h"
#include "media/rtp_codecs.h"

namespace webrtc_engine {

namespace {

constexpr auto kKeyFrameRequestInterval = std::chrono::milliseconds(300);

int64_t nowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

VideoReceiveStream::VideoReceiveStream(std::string mid, webrtc::VideoDecoderFactory* factory)
    : ReceiveStream(cricket::MEDIA_TYPE_VIDEO, std::move(mid)), m_factory(factory),
      m_source(RemoteVideoSource::Create()) {
  // Whoever watches the track may ask for a fresh picture: that is a key
  // frame from the sender.
  m_source->setRefreshHandler([this] { requestKeyFrame(); });
}

VideoReceiveStream::~VideoReceiveStream() {
  m_source->setRefreshHandler(nullptr);
  std::lock_guard lock(m_decodeMutex);
  if (m_decoder) m_decoder->Release();
}

void VideoReceiveStream::close() {
  ReceiveStream::close();
  m_source->setRefreshHandler(nullptr);
  m_source->setState(webrtc::MediaSourceInterface::kEnded);
  std::lock_guard lock(m_decodeMutex);
  if (m_decoder) m_decoder->Release();
  m_decoder.reset();
}

bool VideoReceiveStream::ensureDecoder(const RtpCodec& codec) {
  const std::string key = codec.name + "/" + std::to_string(codec.payloadType);
  if (m_decoder && m_decoderCodec == key) return true;
  if (m_decoder) m_decoder->Release();
  m_decoder.reset();
  m_decoderCodec = key;
  RtpCodec negotiated = codec;
  negotiated.parameters = negotiatedParameters(codec.payloadType);
  if (m_factory != nullptr) m_decoder = m_factory->CreateVideoDecoder(RtpCodecs::ToVideoFormat(negotiated));
  if (!m_decoder) {
    GST_WARNING("no decoder for %s", codec.name.c_str());
    return false;
  }
  webrtc::VideoDecoder::Settings settings;
  settings.set_codec_type(webrtc::PayloadStringToCodecType(codec.name));
  settings.set_number_of_cores(1);
  settings.set_max_render_resolution(webrtc::RenderResolution(1920, 1080));
  if (!m_decoder->Configure(settings) || m_decoder->RegisterDecodeCompleteCallback(this) != WEBRTC_VIDEO_CODEC_OK) {
    GST_WARNING("the %s decoder refused its settings", codec.name.c_str());
    m_decoder.reset();
    return false;
  }
  m_implementation = m_decoder->GetDecoderInfo().implementation_name;
  setCodec(codec);
  return true;
}

void VideoReceiveStream::onFrame(const RtpCodec& codec, const Frame& frame) {
  if (closed() || frame.size == 0) return;
  bool askForKeyFrame = false;
  {
    std::lock_guard lock(m_decodeMutex);
    if (!ensureDecoder(codec)) return;
    // The decoder itself refuses what it cannot use (a delta frame while it
    // waits for a key frame, a damaged frame); each refusal asks for one.
    webrtc::EncodedImage image;
    image.SetEncodedData(webrtc::EncodedImageBuffer::Create(frame.data, frame.size));
    image.SetRtpTimestamp(frame.rtpTimestamp);
    image.SetPacketInfos(frame.packets);
    image._frameType = frame.keyFrame ? webrtc::VideoFrameType::kVideoFrameKey
                                      : webrtc::VideoFrameType::kVideoFrameDelta;
    image.capture_time_ms_ = nowUs() / 1000;
    m_current = &frame;
    const int32_t result = m_decoder->Decode(image, false, nowUs() / 1000);
    m_current = nullptr;
    if (result == WEBRTC_VIDEO_CODEC_OK) {
      if (frame.keyFrame) ++m_keyFramesDecoded;
    } else {
      askForKeyFrame = true;
    }
  }
  if (askForKeyFrame) requestKeyFrameLimited();
}

int32_t VideoReceiveStream::Decoded(webrtc::VideoFrame& frame) {
  // Called from inside Decode, with m_decodeMutex held.
  if (m_current != nullptr) {
    frame.set_rtp_timestamp(m_current->rtpTimestamp);
    frame.set_packet_infos(m_current->packets);
  }
  frame.set_timestamp_us(nowUs());
  ++m_framesDecoded;
  m_width = frame.width();
  m_height = frame.height();
  const auto now = std::chrono::steady_clock::now();
  m_recent.push_back(now);
  while (!m_recent.empty() && m_recent.front() <= now - std::chrono::seconds(1)) m_recent.pop_front();
  m_framesPerSecond = static_cast<double>(m_recent.size());
  if (!closed()) m_source->OnFrame(frame);
  return WEBRTC_VIDEO_CODEC_OK;
}

void VideoReceiveStream::requestKeyFrameLimited() {
  const auto now = std::chrono::steady_clock::now();
  {
    std::lock_guard lock(m_decodeMutex);
    if (m_lastRequest && now - *m_lastRequest < kKeyFrameRequestInterval) return;
    m_lastRequest = now;
  }
  requestKeyFrame();
}

void VideoReceiveStream::fillCounters(MediaStreamCounters& counters) const {
  counters.framesDecoded = m_framesDecoded;
  counters.keyFramesDecoded = m_keyFramesDecoded;
  counters.frameWidth = m_width;
  counters.frameHeight = m_height;
  counters.framesPerSecond = m_framesPerSecond;
  std::lock_guard lock(m_decodeMutex);
  counters.decoderImplementation = m_implementation;
}

}  // namespace webrtc_engine
