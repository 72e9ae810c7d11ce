#pragma once

// The media side of a peer connection: local tracks and their senders, remote
// tracks and their receivers, receive-only m-sections asked for by the offer
// options, and the pads webrtcbin adds for incoming RTP. Everything media
// goes through here, so that media support extends this class alone. So far
// no track can be added; incoming RTP is discarded. Owned by the peer
// connection; signaling thread, except OnPadAdded (a streaming thread).

#include <gst/gst.h>

#include <string>
#include <vector>

#include "api/peer_connection_interface.h"

namespace webrtc {

class PeerConnectionMedia {
public:
  PeerConnectionMedia(GstElement* pipeline, GstElement* webrtcbin);
  PeerConnectionMedia(const PeerConnectionMedia&) = delete;
  PeerConnectionMedia& operator=(const PeerConnectionMedia&) = delete;

  RTCErrorOr<rtc::scoped_refptr<RtpSenderInterface>> AddTrack(
      rtc::scoped_refptr<MediaStreamTrackInterface> track, const std::vector<std::string>& stream_ids,
      const std::vector<RtpEncodingParameters>& init_send_encodings);
  RTCError RemoveTrack(rtc::scoped_refptr<RtpSenderInterface> sender);
  std::vector<rtc::scoped_refptr<RtpSenderInterface>> GetSenders() const;
  std::vector<rtc::scoped_refptr<RtpReceiverInterface>> GetReceivers() const;
  std::vector<rtc::scoped_refptr<RtpTransceiverInterface>> GetTransceivers() const;

  // Adds the receive-only m-sections that offer_to_receive_audio/video ask
  // for, before webrtcbin creates the offer.
  void PrepareOffer(const PeerConnectionInterface::RTCOfferAnswerOptions& options);
  // Whether an m-section waits to be negotiated.
  bool NeedsNegotiation() const;

  // A webrtcbin source pad for incoming RTP. Streaming thread.
  void OnPadAdded(GstPad* pad);

  // The pipeline is stopped; drop every track. Signaling thread.
  void Close();

private:
  bool hasTransceiverOfKind(const char* media) const;
  void addReceiveOnly(const char* caps);

  GstElement* m_pipeline;
  GstElement* m_webrtcbin;
};

}  // namespace webrtc
