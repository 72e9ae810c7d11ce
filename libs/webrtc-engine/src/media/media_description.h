#pragma once

// What the media side reads out of a session description: per m-section its
// kind, mid, direction, codecs with payload types and fmtp parameters, the
// sender's SSRCs and the msid (stream ids and track id). Made from SDP text
// on the signaling thread; plain value, any thread.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "api/media_types.h"
#include "api/rtp_transceiver_direction.h"

namespace webrtc_engine {

// One codec of an m-section as its rtpmap and fmtp lines give it.
struct RtpCodec {
  cricket::MediaType kind = cricket::MEDIA_TYPE_VIDEO;
  std::string name;  // as written: "VP8", "opus", "H264"
  int payloadType = -1;
  int clockRate = 0;
  int channels = 0;  // audio only; 0 when not given
  std::map<std::string, std::string> parameters;
  std::vector<std::string> feedback;  // "nack", "nack pli", "ccm fir", ...

  // Same codec and payload type, fmtp aside.
  bool samePayload(const RtpCodec& other) const;
};

class MediaDescription {
public:
  struct Section {
    cricket::MediaType kind = cricket::MEDIA_TYPE_UNSUPPORTED;
    std::string mid;
    int port = 0;
    bool bundleOnly = false;
    webrtc::RtpTransceiverDirection direction = webrtc::RtpTransceiverDirection::kSendRecv;
    std::vector<RtpCodec> codecs;  // in preference order
    // The media SSRCs (retransmission SSRCs of FID groups left out).
    std::vector<uint32_t> ssrcs;
    std::vector<std::string> streamIds;
    std::string trackId;

    bool rejected() const { return port == 0 && !bundleOnly; }
    bool sends() const;
    bool receives() const;
    const RtpCodec* codecWithPayloadType(int payloadType) const;
  };

  // Nullopt when the text is not SDP GStreamer can read.
  static std::optional<MediaDescription> Parse(const std::string& sdp);

  const std::vector<Section>& sections() const { return m_sections; }
  const Section* sectionWithMid(const std::string& mid) const;
  // The section index with that mid, or -1.
  int indexOfMid(const std::string& mid) const;

  // `sdp` with the track id of each "msid:<stream> <old>" (a=ssrc lines)
  // whose old id is a key of `trackIds` replaced by its value, and an
  // "a=msid:<stream> <track>" line added to those sections when missing.
  static std::string RewriteTrackIds(const std::string& sdp, const std::map<std::string, std::string>& trackIds);

private:
  std::vector<Section> m_sections;
};

}  // namespace webrtc_engine
