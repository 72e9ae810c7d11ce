#pragma once

// The engine's RtpReceiverInterface: the remote track of one m-section, the
// streams its msid names, and the first-packet observer. The track's source
// is fed by the m-section's receive stream. Reference counted: the media
// side and the application hold it. Getters on any thread; the observer is
// told on the signaling thread.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "api/rtp_receiver_interface.h"
#include "media/media_description.h"

namespace rtc {
class Thread;
}  // namespace rtc

namespace webrtc_engine {

class ReceiveStream;

class RtpReceiver : public webrtc::RtpReceiverInterface {
public:
  struct Config {
    cricket::MediaType kind = cricket::MEDIA_TYPE_AUDIO;
    std::string id;
    std::string mid;
    rtc::scoped_refptr<webrtc::MediaStreamTrackInterface> track;
    std::vector<rtc::scoped_refptr<webrtc::MediaStreamInterface>> streams;
    std::shared_ptr<ReceiveStream> stream;
    rtc::Thread* signalingThread = nullptr;
  };

  static rtc::scoped_refptr<RtpReceiver> Create(Config config);

  rtc::scoped_refptr<webrtc::MediaStreamTrackInterface> track() const override { return m_config.track; }
  std::vector<std::string> stream_ids() const override;
  std::vector<rtc::scoped_refptr<webrtc::MediaStreamInterface>> streams() const override;
  cricket::MediaType media_type() const override { return m_config.kind; }
  std::string id() const override { return m_config.id; }
  webrtc::RtpParameters GetParameters() const override;
  void SetObserver(webrtc::RtpReceiverObserverInterface* observer) override;

  // The media side, signaling thread.
  const std::string& mid() const { return m_config.mid; }
  const std::shared_ptr<ReceiveStream>& stream() const { return m_config.stream; }
  void setNegotiated(const std::vector<RtpCodec>& codecs, const std::vector<uint32_t>& ssrcs);
  // The far end stopped sending on the m-section (or the connection
  // closed): the track ends.
  void end();
  bool ended() const;

protected:
  explicit RtpReceiver(Config config);
  ~RtpReceiver() override;

private:
  // Signaling thread.
  void deliverFirstPacket();

  const Config m_config;
  mutable std::mutex m_mutex;
  webrtc::RtpReceiverObserverInterface* m_observer = nullptr;
  bool m_firstPacket = false;
  bool m_ended = false;
  std::vector<RtpCodec> m_codecs;
  std::vector<uint32_t> m_ssrcs;
};

}  // namespace webrtc_engine
