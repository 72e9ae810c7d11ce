#include "media/receive_stream.h"

#include <utility>

#include "media/rtp_codecs.h"

namespace webrtc_engine {

ReceiveStream::ReceiveStream(cricket::MediaType kind, std::string mid) : m_kind(kind), m_mid(std::move(mid)) {}

void ReceiveStream::onPacket(uint32_t ssrc, size_t payloadBytes) {
  m_ssrc = ssrc;
  ++m_packets;
  m_bytes += payloadBytes;
  if (m_firstPacket.exchange(true)) return;
  std::function<void()> handler;
  {
    std::lock_guard lock(m_mutex);
    handler = std::move(m_firstPacketHandler);
    m_firstPacketHandler = nullptr;
  }
  if (handler) handler();
}

void ReceiveStream::setFirstPacketHandler(std::function<void()> handler) {
  {
    std::lock_guard lock(m_mutex);
    if (!m_firstPacket) {
      m_firstPacketHandler = std::move(handler);
      return;
    }
    m_firstPacketHandler = nullptr;
  }
  if (handler) handler();
}

void ReceiveStream::setKeyFrameRequester(std::function<void()> requester) {
  std::lock_guard lock(m_mutex);
  m_keyFrameRequester = std::move(requester);
}

void ReceiveStream::requestKeyFrame() {
  std::function<void()> requester;
  {
    std::lock_guard lock(m_mutex);
    requester = m_keyFrameRequester;
  }
  if (!requester || closed()) return;
  ++m_keyFrameRequests;
  requester();
}

void ReceiveStream::setNegotiated(const std::vector<RtpCodec>& codecs, const std::string& trackId) {
  std::lock_guard lock(m_mutex);
  m_negotiated = codecs;
  m_trackId = trackId;
}

void ReceiveStream::close() {
  m_closed = true;
  std::lock_guard lock(m_mutex);
  m_firstPacketHandler = nullptr;
  m_keyFrameRequester = nullptr;
}

std::map<std::string, std::string> ReceiveStream::negotiatedParameters(int payloadType) const {
  std::lock_guard lock(m_mutex);
  for (const RtpCodec& codec : m_negotiated) {
    if (codec.payloadType == payloadType) return codec.parameters;
  }
  return {};
}

void ReceiveStream::setCodec(const RtpCodec& codec) {
  std::lock_guard lock(m_mutex);
  m_codec = codec;
}

MediaStreamCounters ReceiveStream::counters() const {
  MediaStreamCounters counters;
  counters.kind = cricket::MediaTypeToString(m_kind);
  counters.outbound = false;
  counters.mid = m_mid;
  counters.ssrc = m_ssrc;
  counters.packets = m_packets;
  counters.bytes = m_bytes;
  counters.pliCount = m_keyFrameRequests;
  {
    std::lock_guard lock(m_mutex);
    counters.trackId = m_trackId;
    if (!m_codec.name.empty()) {
      counters.codecMimeType = RtpCodecs::MimeType(m_codec);
      counters.payloadType = m_codec.payloadType;
    }
  }
  fillCounters(counters);
  return counters;
}

}  // namespace webrtc_engine
