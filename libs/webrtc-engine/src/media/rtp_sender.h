#pragma once

// The engine's RtpSenderInterface: one local track sent on one webrtcbin
// transceiver. Owns the send chain (appsrc to webrtcbin) and the audio or
// video send stream that encodes the track into it, keeps the parameters
// handed out by GetParameters and checks the ones SetParameters takes back.
// Reference counted: the peer connection's media side and the application
// hold it. API calls from any thread; the media side drives it on the
// signaling thread.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "api/rtp_sender_interface.h"
#include "api/units/time_delta.h"
#include "media/media_description.h"
#include "media/media_stream_counters.h"

namespace webrtc_engine {

class AudioSendStream;
class SendChain;
class VideoSendStream;

class RtpSender : public webrtc::RtpSenderInterface {
public:
  struct Config {
    cricket::MediaType kind = cricket::MEDIA_TYPE_AUDIO;
    std::string id;
    std::vector<std::string> streamIds;
    webrtc::RtpEncodingParameters encoding;
  };

  // Takes over the chain and the stream of the kind in `config`.
  static rtc::scoped_refptr<RtpSender> Create(const Config& config, std::unique_ptr<SendChain> chain,
                                              std::unique_ptr<VideoSendStream> video,
                                              std::unique_ptr<AudioSendStream> audio);

  // Why `encoding` cannot be applied, or nullopt.
  static std::optional<webrtc::RTCError> CheckEncoding(const webrtc::RtpEncodingParameters& encoding,
                                                       cricket::MediaType kind);

  bool SetTrack(webrtc::MediaStreamTrackInterface* track) override;
  rtc::scoped_refptr<webrtc::MediaStreamTrackInterface> track() const override;
  uint32_t ssrc() const override;
  cricket::MediaType media_type() const override { return m_kind; }
  std::string id() const override { return m_id; }
  std::vector<std::string> stream_ids() const override { return m_streamIds; }
  webrtc::RtpParameters GetParameters() const override;
  webrtc::RTCError SetParameters(const webrtc::RtpParameters& parameters) override;
  void SetEncoderToPacketizerFrameTransformer(
      rtc::scoped_refptr<webrtc::FrameTransformerInterface> frame_transformer) override;

  // The media side, signaling thread.
  SendChain& chain() const { return *m_chain; }
  // The negotiated state of the sender's m-section: its mid, whether both
  // sides agreed that it sends, and the codec list of the answer.
  void setNegotiated(const std::string& mid, bool sends, const std::vector<RtpCodec>& codecs);
  void setConnected(bool connected);
  // Stops sending for good (RemoveTrack): detaches the track.
  void removeTrack();
  void onReceiverReport(double fractionLost, std::optional<webrtc::TimeDelta> roundTrip);
  // Ends the streams' threads and uninstalls the frame transformer; the
  // sender stays usable as a plain object.
  void close();
  std::string mid() const;

  MediaStreamCounters counters() const;

protected:
  RtpSender(const Config& config, std::unique_ptr<SendChain> chain, std::unique_ptr<VideoSendStream> video,
            std::unique_ptr<AudioSendStream> audio);
  ~RtpSender() override;

private:
  void applySending();
  void attach(const rtc::scoped_refptr<webrtc::MediaStreamTrackInterface>& track);

  const cricket::MediaType m_kind;
  const std::string m_id;
  const std::vector<std::string> m_streamIds;
  const std::unique_ptr<SendChain> m_chain;
  const std::unique_ptr<VideoSendStream> m_video;
  const std::unique_ptr<AudioSendStream> m_audio;

  mutable std::mutex m_mutex;
  rtc::scoped_refptr<webrtc::MediaStreamTrackInterface> m_track;
  webrtc::RtpParameters m_parameters;
  mutable std::string m_lastTransaction;
  mutable uint64_t m_transactions = 0;
  std::string m_mid;
  std::vector<RtpCodec> m_negotiatedCodecs;
  bool m_negotiatedSend = false;
  bool m_connected = false;
  bool m_removed = false;
  bool m_closed = false;
};

}  // namespace webrtc_engine
