#pragma once

// What the statistics report needs to know about the RTP streams of one
// session description: per m-section its kind, mid, direction, payload types
// with their codecs and the track it carries, and which m-section each
// announced SSRC belongs to. webrtcbin labels every stream of a bundle with
// one kind and codec, so streams are told apart by SSRC through this map.
// Reads any text: lines it does not understand are skipped. Plain value; any
// thread.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace webrtc {

class SdpStreamMap {
public:
  struct Codec {
    int payloadType = -1;
    std::string name;  // as in a=rtpmap, "VP8", "OPUS"
    uint32_t clockRate = 0;
    std::optional<uint32_t> channels;
    std::string fmtp;  // the a=fmtp parameters, without the payload type
  };

  struct Section {
    std::string media;  // "audio", "video", "application"
    std::string mid;
    std::string direction = "sendrecv";
    bool rejected = false;
    std::vector<int> payloadTypes;  // in preference order
    std::vector<Codec> codecs;
    std::string trackId;  // from a=msid, when present

    const Codec* codec(int payloadType) const;
  };

  static SdpStreamMap Parse(const std::string& text);

  const std::vector<Section>& sections() const { return m_sections; }
  const Section* sectionOfMid(const std::string& mid) const;
  const Section* sectionOfSsrc(uint32_t ssrc) const;
  // The track of the stream: its a=ssrc msid, else its m-section's a=msid.
  std::string trackIdOfSsrc(uint32_t ssrc) const;
  // The retransmission SSRC paired with `ssrc` by an a=ssrc-group:FID line.
  std::optional<uint32_t> rtxSsrcOf(uint32_t ssrc) const;

  // "video/VP8", "audio/opus": the media kind and the encoding name, spelt
  // "opus" whatever the case in the SDP as other WebRTC stacks report it.
  static std::string MimeType(const std::string& media, const std::string& name);

private:
  struct SsrcInfo {
    size_t section = 0;
    std::string trackId;
  };

  std::vector<Section> m_sections;
  std::map<uint32_t, SsrcInfo> m_ssrcs;
  std::map<uint32_t, uint32_t> m_rtx;
};

}  // namespace webrtc
