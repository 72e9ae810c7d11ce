#pragma once

// The engine's RtpTransceiverInterface: the sender and receiver of one
// m-section, with the direction webrtcbin's transceiver has and last
// negotiated. Reference counted: the media side and the application hold
// it; the media side fills it in on the signaling thread, getters work on
// any thread.

#include <gst/gst.h>

#include <mutex>
#include <string>

#include "api/rtp_transceiver_interface.h"
#include "gst/gst_ptr.h"

namespace webrtc_engine {

class RtpTransceiver : public webrtc::RtpTransceiverInterface {
public:
  // `transceiver` is webrtcbin's (a GstWebRTCRTPTransceiver), or null until
  // known.
  static rtc::scoped_refptr<RtpTransceiver> Create(cricket::MediaType kind, GObject* transceiver);

  cricket::MediaType media_type() const override { return m_kind; }
  absl::optional<std::string> mid() const override;
  rtc::scoped_refptr<webrtc::RtpSenderInterface> sender() const override;
  rtc::scoped_refptr<webrtc::RtpReceiverInterface> receiver() const override;
  bool stopped() const override { return false; }
  webrtc::RtpTransceiverDirection direction() const override;
  absl::optional<webrtc::RtpTransceiverDirection> current_direction() const override;

  // Signaling thread.
  void setMid(const std::string& mid);
  void setSender(rtc::scoped_refptr<webrtc::RtpSenderInterface> sender);
  void setReceiver(rtc::scoped_refptr<webrtc::RtpReceiverInterface> receiver);
  void setTransceiver(GObject* transceiver);
  GObject* transceiver() const;
  // Lets webrtcbin's transceiver go, keeping the directions it last had.
  // webrtcbin's transceiver holds its transports (the DTLS and ICE elements
  // and their threads): the peer connection calls this once its pipeline has
  // stopped, so that they go with the pipeline rather than whenever the
  // application drops this object, on whatever thread.
  void release();

protected:
  RtpTransceiver(cricket::MediaType kind, GObject* transceiver);
  ~RtpTransceiver() override;

private:
  const cricket::MediaType m_kind;
  mutable std::mutex m_mutex;
  webrtc::gst::GObjectPtr<GObject> m_transceiver;
  bool m_released = false;
  webrtc::RtpTransceiverDirection m_lastDirection = webrtc::RtpTransceiverDirection::kInactive;
  absl::optional<webrtc::RtpTransceiverDirection> m_lastCurrentDirection;
  std::string m_mid;
  rtc::scoped_refptr<webrtc::RtpSenderInterface> m_sender;
  rtc::scoped_refptr<webrtc::RtpReceiverInterface> m_receiver;
};

}  // namespace webrtc_engine
