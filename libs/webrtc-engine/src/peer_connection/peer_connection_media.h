#pragma once

// The media side of a peer connection: local tracks and their senders,
// remote tracks and their receivers, the transceivers pairing them, the
// receive-only m-sections asked for by the offer options, and the pads
// webrtcbin adds for incoming RTP. Everything media goes through here.
//
// A sender is an appsrc ! payloader chain on a webrtcbin sink pad, fed by
// our own encoders; it sends once the connection is up and its m-section is
// negotiated. A receiver exists for every m-section the far side sends on
// (made when its description is applied); the pad webrtcbin adds for it is
// depayloaded into our decoder and the remote track. Once a second the RTCP
// receiver reports (through webrtcbin's statistics) feed the senders' rate
// estimates.
//
// Owned by the peer connection; signaling thread, except OnPadAdded (a
// streaming thread) and streamCounters (any thread).

#include <gst/gst.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "api/audio_codecs/audio_decoder_factory.h"
#include "api/audio_codecs/audio_encoder_factory.h"
#include "api/peer_connection_interface.h"
#include "call/audio_send_stream_filter.h"
#include "media/media_description.h"
#include "media/media_stream_counters.h"

namespace rtc {
class Thread;
}  // namespace rtc

namespace webrtc_engine {
class ReceiveChain;
class ReceiveStream;
class RtpReceiver;
class RtpSender;
class RtpTransceiver;
}  // namespace webrtc_engine

namespace webrtc {

class MediaStream;
class VideoDecoderFactory;
class VideoEncoderFactory;

class PeerConnectionMedia {
public:
  struct Dependencies {
    rtc::Thread* signalingThread = nullptr;
    PeerConnectionObserver* observer = nullptr;
    VideoEncoderFactory* videoEncoderFactory = nullptr;
    VideoDecoderFactory* videoDecoderFactory = nullptr;
    rtc::scoped_refptr<AudioEncoderFactory> audioEncoderFactory;
    rtc::scoped_refptr<AudioDecoderFactory> audioDecoderFactory;
    // Whoever owns the video codec factories, kept alive meanwhile.
    rtc::scoped_refptr<rtc::RefCountInterface> factoryOwner;
    int maxVideoPacketSize = 1100;
    // Which audio streams get the microphone; empty: all.
    rtc::scoped_refptr<AudioSendStreamFilter> audioSendStreamFilter;
  };

  PeerConnectionMedia(GstElement* pipeline, GstElement* webrtcbin, Dependencies dependencies);
  ~PeerConnectionMedia();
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
  // An offer or answer webrtcbin made, with our track ids in its msid lines
  // in place of webrtcbin's transceiver names.
  std::string AdjustLocalDescription(const std::string& sdp) const;
  // A description was applied; the four are the peer connection's current
  // and pending ones (any may be null). Makes receivers for what the far
  // side now sends (telling the observer), ends those it stopped, and lets
  // senders send once their m-section is negotiated.
  void OnDescriptionsApplied(const SessionDescriptionInterface* currentLocal,
                             const SessionDescriptionInterface* currentRemote,
                             const SessionDescriptionInterface* pendingLocal,
                             const SessionDescriptionInterface* pendingRemote);
  void OnConnectionStateChanged(PeerConnectionInterface::PeerConnectionState state);

  // A webrtcbin source pad for incoming RTP. Streaming thread.
  void OnPadAdded(GstPad* pad);

  // What every sent and received stream has done so far. Any thread.
  std::vector<webrtc_engine::MediaStreamCounters> streamCounters() const;

  // The pipeline is stopped; end every track and stream. Signaling thread.
  void Close();

private:
  struct Alive {
    bool open = true;
  };

  bool hasTransceiverOfKind(const char* media) const;
  void addReceiveOnly(const char* caps);
  // The m-line a new sender of `kind` should take over (one the far side
  // offered that nobody sends on yet) and the codec to send there.
  std::optional<std::pair<int, webrtc_engine::RtpCodec>> reusableSection(cricket::MediaType kind) const;
  std::vector<webrtc_engine::RtpCodec> sendableCodecs(cricket::MediaType kind) const;
  GObject* webrtcbinTransceiverForMline(int mline) const;  // new reference or null
  rtc::scoped_refptr<webrtc_engine::RtpTransceiver> transceiverForMid(const std::string& mid, cricket::MediaType kind);
  void updateReceivers(const webrtc_engine::MediaDescription& remote);
  std::shared_ptr<webrtc_engine::ReceiveStream> receiveStreamFor(const std::string& mid, cricket::MediaType kind);
  rtc::scoped_refptr<MediaStream> remoteStream(const std::string& id);
  void schedulePoll();
  void poll();
  void applyReports(const std::map<uint32_t, std::pair<double, std::optional<double>>>& reports);

  GstElement* m_pipeline;
  GstElement* m_webrtcbin;
  const Dependencies m_dependencies;
  std::shared_ptr<Alive> m_alive = std::make_shared<Alive>();

  // Signaling thread.
  std::vector<rtc::scoped_refptr<webrtc_engine::RtpSender>> m_senders;
  std::vector<rtc::scoped_refptr<webrtc_engine::RtpReceiver>> m_receivers;
  std::vector<rtc::scoped_refptr<webrtc_engine::RtpTransceiver>> m_transceivers;
  std::map<std::string, rtc::scoped_refptr<MediaStream>> m_remoteStreams;
  std::optional<webrtc_engine::MediaDescription> m_currentLocal;
  std::optional<webrtc_engine::MediaDescription> m_remote;  // pending or current
  bool m_remoteIsOffer = false;  // m_remote is an offer waiting for our answer
  size_t m_nextMline = 0;        // the m-line a new sender takes at least
  std::string m_lastRemoteText;
  bool m_connected = false;
  bool m_polling = false;
  bool m_closed = false;

  // Shared with the streaming threads.
  mutable std::mutex m_streamMutex;
  std::map<std::string, std::shared_ptr<webrtc_engine::ReceiveStream>> m_receiveStreams;
  std::vector<std::unique_ptr<webrtc_engine::ReceiveChain>> m_receiveChains;
  mutable std::mutex m_senderMutex;  // m_senders for streamCounters
};

}  // namespace webrtc
