// Feeds one text to the SDP reader. Refusals are expected; crashes are what
// we look for. Text that reads must come back as it was (line ends made
// CRLF), and after an edit of every section must read back as the edited
// model.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "sdp/sdp_parser.h"
#include "sdp/sdp_writer.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// The text as the reader sees it: lines split on LF with a CR before it
// dropped, trailing empty lines dropped, each ended with CRLF.
std::string normalized(std::string_view text) {
  std::string out;
  std::string pendingEmpty;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos = end + 1;
    if (line.empty()) {
      pendingEmpty += "\r\n";
      continue;
    }
    out += pendingEmpty;
    pendingEmpty.clear();
    out += line;
    out += "\r\n";
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  webrtc::SdpParseError error;
  auto description = webrtc_engine::SdpParser::Parse(text, &error);
  if (!description) {
    check(!error.description.empty());
    return 0;
  }
  check(webrtc_engine::SdpWriter::Write(*description) == normalized(text));

  for (cricket::ContentInfo& content : description->contents()) {
    cricket::MediaContentDescription* media = content.media_description();
    std::vector<cricket::Codec> codecs = media->codecs();
    std::reverse(codecs.begin(), codecs.end());
    if (!codecs.empty()) {
      codecs.front().SetParam("usedtx", 1);
      codecs.front().AddFeedbackParam(cricket::FeedbackParam("nack", "pli"));
      // An RTP section needs a payload type left in its m= line.
      if (codecs.size() > 1) codecs.pop_back();
    }
    media->set_codecs(codecs);
    media->set_direction(webrtc::RtpTransceiverDirection::kRecvOnly);
  }
  const std::string edited = webrtc_engine::SdpWriter::Write(*description);
  auto again = webrtc_engine::SdpParser::Parse(edited, &error);
  check(again != nullptr);
  check(again->contents().size() == description->contents().size());
  for (size_t i = 0; i < description->contents().size(); ++i) {
    const cricket::MediaContentDescription* before = description->contents()[i].media_description();
    const cricket::MediaContentDescription* after = again->contents()[i].media_description();
    check(after->codecs() == before->codecs());
    check(after->type() == before->type());
  }
  check(webrtc_engine::SdpWriter::Write(*again) == edited);
  return 0;
}
