#include "media/rtp_transceiver.h"

#include <gst/webrtc/webrtc.h>

#include <utility>

#include "api/make_ref_counted.h"

namespace webrtc_engine {

namespace {

std::optional<webrtc::RtpTransceiverDirection> fromGst(GstWebRTCRTPTransceiverDirection direction) {
  switch (direction) {
    case GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDRECV:
      return webrtc::RtpTransceiverDirection::kSendRecv;
    case GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDONLY:
      return webrtc::RtpTransceiverDirection::kSendOnly;
    case GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_RECVONLY:
      return webrtc::RtpTransceiverDirection::kRecvOnly;
    case GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_INACTIVE:
      return webrtc::RtpTransceiverDirection::kInactive;
    default:
      return std::nullopt;
  }
}

}  // namespace

rtc::scoped_refptr<RtpTransceiver> RtpTransceiver::Create(cricket::MediaType kind, GObject* transceiver) {
  return rtc::make_ref_counted<RtpTransceiver>(kind, transceiver);
}

RtpTransceiver::RtpTransceiver(cricket::MediaType kind, GObject* transceiver)
    : m_kind(kind), m_transceiver(webrtc::gst::GObjectPtr<GObject>::ref(transceiver)) {}

RtpTransceiver::~RtpTransceiver() = default;

absl::optional<std::string> RtpTransceiver::mid() const {
  std::lock_guard lock(m_mutex);
  if (m_mid.empty()) return absl::nullopt;
  return m_mid;
}

rtc::scoped_refptr<webrtc::RtpSenderInterface> RtpTransceiver::sender() const {
  std::lock_guard lock(m_mutex);
  return m_sender;
}

rtc::scoped_refptr<webrtc::RtpReceiverInterface> RtpTransceiver::receiver() const {
  std::lock_guard lock(m_mutex);
  return m_receiver;
}

webrtc::RtpTransceiverDirection RtpTransceiver::direction() const {
  std::lock_guard lock(m_mutex);
  if (m_released) return m_lastDirection;
  if (!m_transceiver) {
    return m_sender ? webrtc::RtpTransceiverDirection::kSendRecv : webrtc::RtpTransceiverDirection::kRecvOnly;
  }
  GstWebRTCRTPTransceiverDirection direction = GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_NONE;
  g_object_get(m_transceiver.get(), "direction", &direction, nullptr);
  return fromGst(direction).value_or(webrtc::RtpTransceiverDirection::kInactive);
}

absl::optional<webrtc::RtpTransceiverDirection> RtpTransceiver::current_direction() const {
  std::lock_guard lock(m_mutex);
  if (m_released) return m_lastCurrentDirection;
  if (!m_transceiver) return absl::nullopt;
  GstWebRTCRTPTransceiverDirection direction = GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_NONE;
  g_object_get(m_transceiver.get(), "current-direction", &direction, nullptr);
  return fromGst(direction);
}

void RtpTransceiver::setMid(const std::string& mid) {
  std::lock_guard lock(m_mutex);
  m_mid = mid;
}

void RtpTransceiver::setSender(rtc::scoped_refptr<webrtc::RtpSenderInterface> sender) {
  std::lock_guard lock(m_mutex);
  m_sender = std::move(sender);
}

void RtpTransceiver::setReceiver(rtc::scoped_refptr<webrtc::RtpReceiverInterface> receiver) {
  std::lock_guard lock(m_mutex);
  m_receiver = std::move(receiver);
}

void RtpTransceiver::setTransceiver(GObject* transceiver) {
  std::lock_guard lock(m_mutex);
  if (m_released) return;
  m_transceiver = webrtc::gst::GObjectPtr<GObject>::ref(transceiver);
}

void RtpTransceiver::release() {
  // Read before taking the lock: the getters take it too.
  const webrtc::RtpTransceiverDirection direction = this->direction();
  const absl::optional<webrtc::RtpTransceiverDirection> current = current_direction();
  webrtc::gst::GObjectPtr<GObject> dropped;
  {
    std::lock_guard lock(m_mutex);
    if (m_released) return;
    m_released = true;
    m_lastDirection = direction;
    m_lastCurrentDirection = current;
    dropped = std::move(m_transceiver);
  }
}

GObject* RtpTransceiver::transceiver() const {
  std::lock_guard lock(m_mutex);
  return m_transceiver.get();
}

}  // namespace webrtc_engine
