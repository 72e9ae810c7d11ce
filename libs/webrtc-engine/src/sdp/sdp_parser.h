#pragma once

// Reads SDP text into the editable model (cricket::SessionDescription),
// keeping the text beside it so that SdpWriter gives the same text back
// when nothing was edited. Reads per m-section the kind, protocol, mid,
// direction, rtcp-mux and, for audio and video over RTP, the codecs from the
// m= line, a=rtpmap, a=fmtp and a=rtcp-fb. Everything else is kept
// verbatim. Stateless; any thread.

#include <memory>
#include <string>

#include "api/jsep.h"
#include "pc/session_description.h"

namespace webrtc_engine {

class SdpParser {
public:
  // Null with `error` filled (when given) when a line the model reads is
  // malformed: an m= line without its fields, a payload type that is not a
  // number from 0 to 127 or is listed twice, a broken a=rtpmap. LF or CRLF
  // line ends.
  static std::unique_ptr<cricket::SessionDescription> Parse(const std::string& text, webrtc::SdpParseError* error);
};

}  // namespace webrtc_engine
