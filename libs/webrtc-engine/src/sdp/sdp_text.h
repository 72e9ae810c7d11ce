#pragma once

// The text a description was parsed from, kept beside the model so that
// writing it back changes only what was edited: the session lines, and per
// m-section its m= line and every following line, each tagged with what the
// model read from it. Immutable once parsed and shared by copies of the
// model; any thread.

#include <map>
#include <string>
#include <vector>

#include "api/rtp_transceiver_direction.h"
#include "media/base/codec.h"

namespace webrtc_engine {

struct SdpSessionText {
  std::vector<std::string> lines;  // v= up to the first m=, without line ends
};

struct SdpSectionText {
  enum class Kind {
    kOther,  // kept as written
    kRtpmap,
    kFmtp,
    kRtcpFb,
    kDirection,
  };
  struct Line {
    std::string text;
    Kind kind = Kind::kOther;
    int payloadType = -1;  // codec lines: a payload type of the m= line
  };

  std::string mLine;
  std::string mediaName;
  std::string portField;  // "9", "0", "9/2"
  std::string protocol;
  std::vector<std::string> formats;    // as the m= line lists them
  std::vector<Line> lines;             // after the m= line
  std::vector<cricket::Codec> codecs;  // as parsed
  // fmtp parameter names in the order written, per payload type.
  std::map<int, std::vector<std::string>> fmtpOrder;
  webrtc::RtpTransceiverDirection direction = webrtc::RtpTransceiverDirection::kSendRecv;
};

}  // namespace webrtc_engine
