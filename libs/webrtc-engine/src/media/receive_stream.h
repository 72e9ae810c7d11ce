#pragma once

// What the receive chains of one m-section feed: depayloaded frames (or
// Opus packets) with the RTP packets they came from, and the counters of
// one inbound stream. The video and audio receive streams derive from it,
// decode and hand the result to the remote track's source. Shared by the
// media side (which makes it per mid), the receive chains (streaming
// threads) and the receiver; thread-safe.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "api/media_types.h"
#include "api/rtp_packet_infos.h"
#include "media/media_description.h"
#include "media/media_stream_counters.h"

namespace webrtc_engine {

class ReceiveStream {
public:
  struct Frame {
    const uint8_t* data = nullptr;
    size_t size = 0;
    bool keyFrame = false;
    uint32_t rtpTimestamp = 0;
    webrtc::RtpPacketInfos packets;
  };

  virtual ~ReceiveStream() = default;
  ReceiveStream(const ReceiveStream&) = delete;
  ReceiveStream& operator=(const ReceiveStream&) = delete;

  cricket::MediaType kind() const { return m_kind; }
  const std::string& mid() const { return m_mid; }

  // Streaming thread: one RTP packet arrived (before depayloading).
  void onPacket(uint32_t ssrc, size_t payloadBytes);
  // Streaming thread: one whole frame of `codec`.
  virtual void onFrame(const RtpCodec& codec, const Frame& frame) = 0;

  // Called once, on the streaming thread, for the first packet; if it came
  // already, right away on the calling thread. Null clears.
  void setFirstPacketHandler(std::function<void()> handler);
  bool firstPacketReceived() const { return m_firstPacket.load(); }
  // How to ask the sender for a key frame (installed by the receive chain).
  void setKeyFrameRequester(std::function<void()> requester);
  void requestKeyFrame();

  // The negotiated codecs (fmtp for the decoder) and the track it feeds.
  void setNegotiated(const std::vector<RtpCodec>& codecs, const std::string& trackId);
  // Stops delivering to the track (the peer connection closed).
  virtual void close();

  MediaStreamCounters counters() const;

protected:
  ReceiveStream(cricket::MediaType kind, std::string mid);

  // The fmtp of the negotiated codec with that payload type, if known.
  std::map<std::string, std::string> negotiatedParameters(int payloadType) const;
  bool closed() const { return m_closed.load(); }
  // Adds the decoder's part of the counters.
  virtual void fillCounters(MediaStreamCounters& counters) const = 0;
  void setCodec(const RtpCodec& codec);

private:
  const cricket::MediaType m_kind;
  const std::string m_mid;
  std::atomic<bool> m_firstPacket{false};
  std::atomic<bool> m_closed{false};
  std::atomic<uint32_t> m_ssrc{0};
  std::atomic<uint64_t> m_packets{0};
  std::atomic<uint64_t> m_bytes{0};
  std::atomic<uint64_t> m_keyFrameRequests{0};
  mutable std::mutex m_mutex;
  std::function<void()> m_firstPacketHandler;
  std::function<void()> m_keyFrameRequester;
  std::vector<RtpCodec> m_negotiated;
  std::string m_trackId;
  RtpCodec m_codec;
};

}  // namespace webrtc_engine
