#include "media/rtp_receiver.h"

#include <utility>

#include "api/make_ref_counted.h"
#include "media/receive_stream.h"
#include "media/rtp_codecs.h"
#include "rtc_base/thread.h"

namespace webrtc_engine {

rtc::scoped_refptr<RtpReceiver> RtpReceiver::Create(Config config) {
  rtc::scoped_refptr<RtpReceiver> receiver = rtc::make_ref_counted<RtpReceiver>(std::move(config));
  // The stream may have seen its first packet already; then this runs now.
  rtc::Thread* signaling = receiver->m_config.signalingThread;
  receiver->m_config.stream->setFirstPacketHandler([receiver, signaling] {
    signaling->PostTask([receiver] { receiver->deliverFirstPacket(); });
  });
  return receiver;
}

RtpReceiver::RtpReceiver(Config config) : m_config(std::move(config)) {}

RtpReceiver::~RtpReceiver() = default;

std::vector<std::string> RtpReceiver::stream_ids() const {
  std::vector<std::string> ids;
  for (const auto& stream : m_config.streams) ids.push_back(stream->id());
  return ids;
}

std::vector<rtc::scoped_refptr<webrtc::MediaStreamInterface>> RtpReceiver::streams() const { return m_config.streams; }

webrtc::RtpParameters RtpReceiver::GetParameters() const {
  std::lock_guard lock(m_mutex);
  webrtc::RtpParameters parameters;
  parameters.mid = m_config.mid;
  for (const RtpCodec& codec : m_codecs) parameters.codecs.push_back(RtpCodecs::ToParameters(codec));
  for (uint32_t ssrc : m_ssrcs) {
    webrtc::RtpEncodingParameters encoding;
    encoding.ssrc = ssrc;
    parameters.encodings.push_back(encoding);
  }
  if (parameters.encodings.empty()) parameters.encodings.emplace_back();
  return parameters;
}

void RtpReceiver::SetObserver(webrtc::RtpReceiverObserverInterface* observer) {
  bool tellNow = false;
  {
    std::lock_guard lock(m_mutex);
    m_observer = observer;
    tellNow = observer != nullptr && m_firstPacket;
  }
  if (!tellNow) return;
  // Told on the signaling thread like any other time.
  rtc::scoped_refptr<RtpReceiver> self(this);
  m_config.signalingThread->PostTask([self, observer] {
    bool current = false;
    {
      std::lock_guard lock(self->m_mutex);
      current = self->m_observer == observer;
    }
    if (current) observer->OnFirstPacketReceived(self->m_config.kind);
  });
}

void RtpReceiver::deliverFirstPacket() {
  webrtc::RtpReceiverObserverInterface* observer = nullptr;
  {
    std::lock_guard lock(m_mutex);
    if (m_firstPacket) return;
    m_firstPacket = true;
    observer = m_observer;
  }
  if (observer != nullptr) observer->OnFirstPacketReceived(m_config.kind);
}

void RtpReceiver::setNegotiated(const std::vector<RtpCodec>& codecs, const std::vector<uint32_t>& ssrcs) {
  {
    std::lock_guard lock(m_mutex);
    m_codecs = codecs;
    m_ssrcs = ssrcs;
  }
  m_config.stream->setNegotiated(codecs, m_config.track ? m_config.track->id() : std::string());
}

void RtpReceiver::end() {
  {
    std::lock_guard lock(m_mutex);
    if (m_ended) return;
    m_ended = true;
  }
  m_config.stream->setFirstPacketHandler(nullptr);
  m_config.stream->close();
}

bool RtpReceiver::ended() const {
  std::lock_guard lock(m_mutex);
  return m_ended;
}

}  // namespace webrtc_engine
