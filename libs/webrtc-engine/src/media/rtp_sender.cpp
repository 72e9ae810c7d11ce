#include "media/rtp_sender.h"

#include <utility>

#include "api/make_ref_counted.h"
#include "media/audio_send_stream.h"
#include "media/rtp_codecs.h"
#include "media/send_chain.h"
#include "media/video_send_stream.h"

namespace webrtc_engine {

using webrtc::RTCError;
using webrtc::RTCErrorType;

rtc::scoped_refptr<RtpSender> RtpSender::Create(const Config& config, std::unique_ptr<SendChain> chain,
                                                std::unique_ptr<VideoSendStream> video,
                                                std::unique_ptr<AudioSendStream> audio) {
  return rtc::make_ref_counted<RtpSender>(config, std::move(chain), std::move(video), std::move(audio));
}

RtpSender::RtpSender(const Config& config, std::unique_ptr<SendChain> chain, std::unique_ptr<VideoSendStream> video,
                     std::unique_ptr<AudioSendStream> audio)
    : m_kind(config.kind), m_id(config.id), m_streamIds(config.streamIds), m_chain(std::move(chain)),
      m_video(std::move(video)), m_audio(std::move(audio)) {
  m_parameters.encodings.push_back(config.encoding);
  m_parameters.codecs.push_back(RtpCodecs::ToParameters(m_chain->codec()));
  m_parameters.rtcp.reduced_size = true;
  if (m_video) {
    m_video->setEncoding(config.encoding, std::nullopt);
    m_chain->setKeyFrameHandler([video = m_video.get()] { video->requestKeyFrame(); });
  }
  if (m_audio) m_audio->setEncoding(config.encoding);
}

RtpSender::~RtpSender() { close(); }

std::optional<RTCError> RtpSender::CheckEncoding(const webrtc::RtpEncodingParameters& encoding,
                                                 cricket::MediaType kind) {
  if (encoding.max_bitrate_bps && *encoding.max_bitrate_bps <= 0) {
    return RTCError(RTCErrorType::INVALID_RANGE, "max_bitrate_bps must be positive");
  }
  if (encoding.min_bitrate_bps && encoding.max_bitrate_bps && *encoding.min_bitrate_bps > *encoding.max_bitrate_bps) {
    return RTCError(RTCErrorType::INVALID_RANGE, "min_bitrate_bps exceeds max_bitrate_bps");
  }
  if (encoding.max_framerate && *encoding.max_framerate < 0) {
    return RTCError(RTCErrorType::INVALID_RANGE, "max_framerate must not be negative");
  }
  if (encoding.bitrate_priority <= 0) return RTCError(RTCErrorType::INVALID_RANGE, "bitrate_priority must be positive");
  if (kind != cricket::MEDIA_TYPE_VIDEO) return std::nullopt;
  if (encoding.scale_resolution_down_by && *encoding.scale_resolution_down_by < 1.0) {
    return RTCError(RTCErrorType::INVALID_RANGE, "scale_resolution_down_by must be at least 1");
  }
  if (encoding.requested_resolution &&
      (encoding.requested_resolution->width <= 0 || encoding.requested_resolution->height <= 0)) {
    return RTCError(RTCErrorType::INVALID_PARAMETER, "requested_resolution needs a positive width and height");
  }
  if (encoding.scalability_mode && encoding.scalability_mode->rfind("L1T", 0) != 0) {
    // One spatial layer is all a single webrtcbin stream carries.
    return RTCError(RTCErrorType::UNSUPPORTED_PARAMETER,
                    "scalability mode " + *encoding.scalability_mode + " is not supported");
  }
  return std::nullopt;
}

bool RtpSender::SetTrack(webrtc::MediaStreamTrackInterface* track) {
  rtc::scoped_refptr<webrtc::MediaStreamTrackInterface> ref(track);
  if (track != nullptr && track->kind() != cricket::MediaTypeToString(m_kind)) return false;
  {
    std::lock_guard lock(m_mutex);
    if (m_closed) return false;
    m_track = ref;
  }
  attach(ref);
  applySending();
  return true;
}

void RtpSender::attach(const rtc::scoped_refptr<webrtc::MediaStreamTrackInterface>& track) {
  if (m_video) {
    m_video->setTrack(rtc::scoped_refptr<webrtc::VideoTrackInterface>(
        static_cast<webrtc::VideoTrackInterface*>(track.get())));
  }
  if (m_audio) {
    m_audio->setTrack(rtc::scoped_refptr<webrtc::AudioTrackInterface>(
        static_cast<webrtc::AudioTrackInterface*>(track.get())));
  }
}

rtc::scoped_refptr<webrtc::MediaStreamTrackInterface> RtpSender::track() const {
  std::lock_guard lock(m_mutex);
  return m_track;
}

uint32_t RtpSender::ssrc() const {
  std::lock_guard lock(m_mutex);
  return m_mid.empty() ? 0 : m_chain->ssrc();
}

std::string RtpSender::mid() const {
  std::lock_guard lock(m_mutex);
  return m_mid;
}

webrtc::RtpParameters RtpSender::GetParameters() const {
  std::lock_guard lock(m_mutex);
  webrtc::RtpParameters parameters = m_parameters;
  parameters.mid = m_mid;
  if (!m_mid.empty()) {
    parameters.encodings[0].ssrc = m_chain->ssrc();
    parameters.rtcp.ssrc = m_chain->ssrc();
  }
  m_lastTransaction = m_id + "-" + std::to_string(++m_transactions);
  parameters.transaction_id = m_lastTransaction;
  return parameters;
}

RTCError RtpSender::SetParameters(const webrtc::RtpParameters& parameters) {
  webrtc::RtpEncodingParameters encoding;
  {
    std::lock_guard lock(m_mutex);
    if (m_closed) return RTCError(RTCErrorType::INVALID_STATE, "the sender is closed");
    if (m_lastTransaction.empty() || parameters.transaction_id != m_lastTransaction) {
      return RTCError(RTCErrorType::INVALID_STATE,
                      "the parameters do not come from this sender's latest GetParameters call");
    }
    if (parameters.encodings.size() != m_parameters.encodings.size()) {
      return RTCError(RTCErrorType::INVALID_MODIFICATION, "the number of encodings cannot change");
    }
    const webrtc::RtpEncodingParameters& current = m_parameters.encodings[0];
    const webrtc::RtpEncodingParameters& wanted = parameters.encodings[0];
    const std::optional<uint32_t> ssrc = m_mid.empty() ? std::nullopt : std::optional<uint32_t>(m_chain->ssrc());
    if (wanted.rid != current.rid || (wanted.ssrc && wanted.ssrc != ssrc)) {
      return RTCError(RTCErrorType::INVALID_MODIFICATION, "an encoding's rid and ssrc cannot change");
    }
    if (parameters.mid != m_mid || parameters.codecs != m_parameters.codecs) {
      return RTCError(RTCErrorType::INVALID_MODIFICATION, "the mid and the codecs cannot change");
    }
    if (std::optional<RTCError> problem = CheckEncoding(wanted, m_kind)) return *problem;
    m_parameters.encodings[0] = wanted;
    m_parameters.encodings[0].ssrc.reset();
    m_parameters.degradation_preference = parameters.degradation_preference;
    m_lastTransaction.clear();
    encoding = m_parameters.encodings[0];
  }
  if (m_video) m_video->setEncoding(encoding, parameters.degradation_preference);
  if (m_audio) m_audio->setEncoding(encoding);
  return RTCError::OK();
}

void RtpSender::SetEncoderToPacketizerFrameTransformer(
    rtc::scoped_refptr<webrtc::FrameTransformerInterface> frame_transformer) {
  {
    std::lock_guard lock(m_mutex);
    if (m_closed) return;
  }
  m_chain->setFrameTransformer(std::move(frame_transformer));
}

void RtpSender::setNegotiated(const std::string& mid, bool sends, const std::vector<RtpCodec>& codecs) {
  {
    std::lock_guard lock(m_mutex);
    m_mid = mid;
    m_negotiatedSend = sends;
    m_negotiatedCodecs = codecs;
    if (sends) {
      // The codec sent first, then the rest the answer allows.
      std::vector<webrtc::RtpCodecParameters> list{RtpCodecs::ToParameters(m_chain->codec())};
      for (const RtpCodec& codec : codecs) {
        if (codec.samePayload(m_chain->codec())) {
          list[0] = RtpCodecs::ToParameters(codec);
        } else {
          list.push_back(RtpCodecs::ToParameters(codec));
        }
      }
      m_parameters.codecs = std::move(list);
    }
  }
  applySending();
}

void RtpSender::setConnected(bool connected) {
  {
    std::lock_guard lock(m_mutex);
    m_connected = connected;
  }
  applySending();
}

void RtpSender::removeTrack() {
  {
    std::lock_guard lock(m_mutex);
    m_removed = true;
    m_track = nullptr;
  }
  attach(nullptr);
  applySending();
}

void RtpSender::applySending() {
  bool sending = false;
  {
    std::lock_guard lock(m_mutex);
    sending = m_connected && m_negotiatedSend && !m_removed && !m_closed && m_track != nullptr;
  }
  if (m_video) m_video->setSending(sending);
  if (m_audio) m_audio->setSending(sending);
}

void RtpSender::onReceiverReport(double fractionLost, std::optional<webrtc::TimeDelta> roundTrip) {
  if (m_video) m_video->onReceiverReport(fractionLost, roundTrip);
  if (m_audio) m_audio->onReceiverReport(fractionLost, roundTrip);
}

void RtpSender::close() {
  {
    std::lock_guard lock(m_mutex);
    if (m_closed) return;
    m_closed = true;
  }
  m_chain->detach();
  m_chain->releaseTransceiver();
  if (m_video) m_video->stop();
  if (m_audio) m_audio->stop();
}

MediaStreamCounters RtpSender::counters() const {
  MediaStreamCounters counters;
  {
    std::lock_guard lock(m_mutex);
    counters.trackId = m_track ? m_track->id() : std::string();
    counters.mid = m_mid;
  }
  counters.ssrc = m_chain->ssrc();
  counters.kind = cricket::MediaTypeToString(m_kind);
  counters.outbound = true;
  counters.codecMimeType = RtpCodecs::MimeType(m_chain->codec());
  counters.payloadType = m_chain->codec().payloadType;
  counters.packets = m_chain->packetsSent();
  counters.bytes = m_chain->payloadBytesSent();
  if (m_video) m_video->fillCounters(counters);
  if (m_audio) m_audio->fillCounters(counters);
  counters.pliCount = m_chain->keyFrameRequests();
  return counters;
}

}  // namespace webrtc_engine
