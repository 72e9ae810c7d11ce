#pragma once

// Writes the editable model back to SDP text (CRLF line ends). A section
// parsed from text comes out as it was read, except where the model was
// edited: the m= line's payload list follows codecs(), each codec's
// a=rtpmap, a=rtcp-fb and a=fmtp lines follow its fields (a codec left alone
// keeps its lines as written, an fmtp without parameters is left out,
// removed codecs lose their lines), and the direction line follows
// direction(). Sections made in code get the minimal lines that say what
// the model holds. Stateless; any thread.

#include <string>

#include "pc/session_description.h"

namespace webrtc_engine {

class SdpWriter {
public:
  static std::string Write(const cricket::SessionDescription& description);
};

}  // namespace webrtc_engine
