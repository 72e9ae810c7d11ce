#include "sdp/sdp_writer.h"

#include <algorithm>
#include <map>
#include <vector>

#include "sdp/sdp_text.h"

namespace webrtc_engine {

namespace {

using Kind = SdpSectionText::Kind;
using Lines = std::vector<std::string>;

std::string payloadList(const std::vector<cricket::Codec>& codecs) {
  std::string list;
  for (const cricket::Codec& codec : codecs) list += " " + std::to_string(codec.id);
  return list;
}

std::string directionLine(webrtc::RtpTransceiverDirection direction) {
  // A stopped transceiver's section is written inactive (its port is what
  // tells the far end).
  if (direction == webrtc::RtpTransceiverDirection::kStopped) return "a=inactive";
  return std::string("a=") + webrtc::RtpTransceiverDirectionToString(direction);
}

std::string rtpmapLine(const cricket::Codec& codec) {
  std::string line = "a=rtpmap:" + std::to_string(codec.id) + " " + codec.name + "/" + std::to_string(codec.clockrate);
  if (codec.type == cricket::Codec::Type::kAudio && codec.channels > 1) line += "/" + std::to_string(codec.channels);
  return line;
}

std::string feedbackLine(int payloadType, const cricket::FeedbackParam& param) {
  std::string line = "a=rtcp-fb:" + std::to_string(payloadType) + " " + param.id();
  if (!param.param().empty()) line += " " + param.param();
  return line;
}

// The parameters in the order they were written, new ones after them.
std::string fmtpLine(const cricket::Codec& codec, const std::vector<std::string>& order) {
  std::vector<std::string> keys;
  for (const std::string& key : order) {
    if (codec.params.count(key) != 0) keys.push_back(key);
  }
  for (const auto& [key, value] : codec.params) {
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
  }
  std::string line = "a=fmtp:" + std::to_string(codec.id) + " ";
  for (size_t i = 0; i < keys.size(); ++i) {
    if (i > 0) line += ";";
    const std::string& value = codec.params.at(keys[i]);
    // A nameless value is written bare, unless it would then read as a
    // name (it holds "=") or vanish (it is empty).
    const bool bare = keys[i].empty() && !value.empty() && value.find('=') == std::string::npos;
    line += bare ? value : keys[i] + "=" + value;
  }
  return line;
}

// The a=rtpmap, a=rtcp-fb and a=fmtp lines of one codec. Each group keeps
// its lines as written while the fields it states are those parsed.
void appendCodecLines(const cricket::Codec& codec, const SdpSectionText* source, Lines* out) {
  const cricket::Codec* original = nullptr;
  if (source != nullptr) {
    for (const cricket::Codec& parsed : source->codecs) {
      if (parsed.id == codec.id) original = &parsed;
    }
  }
  auto written = [&](Kind kind) {
    Lines lines;
    if (original == nullptr) return lines;
    for (const SdpSectionText::Line& line : source->lines) {
      if (line.kind == kind && line.payloadType == codec.id) lines.push_back(line.text);
    }
    return lines;
  };

  const bool sameMap = original != nullptr && original->name == codec.name && original->clockrate == codec.clockrate &&
                       original->channels == codec.channels;
  if (sameMap) {
    for (std::string& line : written(Kind::kRtpmap)) out->push_back(std::move(line));
  } else if (!codec.name.empty()) {
    out->push_back(rtpmapLine(codec));
  }

  if (original != nullptr && original->feedback_params == codec.feedback_params) {
    for (std::string& line : written(Kind::kRtcpFb)) out->push_back(std::move(line));
  } else {
    for (const cricket::FeedbackParam& param : codec.feedback_params.params()) {
      out->push_back(feedbackLine(codec.id, param));
    }
  }

  if (original != nullptr && original->params == codec.params) {
    for (std::string& line : written(Kind::kFmtp)) out->push_back(std::move(line));
  } else if (!codec.params.empty()) {
    static const std::vector<std::string> kNoOrder;
    const std::vector<std::string>* order = &kNoOrder;
    if (original != nullptr) {
      if (const auto found = source->fmtpOrder.find(codec.id); found != source->fmtpOrder.end()) order = &found->second;
    }
    out->push_back(fmtpLine(codec, *order));
  }
}

void writeParsedSection(const cricket::MediaContentDescription& description, const SdpSectionText& source, Lines* out) {
  const std::vector<cricket::Codec>& codecs = description.codecs();
  const bool codecsEdited = codecs != source.codecs;
  const bool directionEdited = description.direction() != source.direction;
  const bool mLineEdited = description.media_name() != source.mediaName || description.protocol() != source.protocol ||
                           (codecsEdited && payloadList(codecs) != payloadList(source.codecs));

  if (!mLineEdited) {
    out->push_back(source.mLine);
  } else {
    std::string line = "m=" + description.media_name() + " " + source.portField + " " + description.protocol();
    if (!source.codecs.empty() || !codecs.empty()) {
      line += payloadList(codecs);
    } else {
      for (const std::string& format : source.formats) line += " " + format;
    }
    out->push_back(std::move(line));
  }

  bool codecsWritten = false;
  bool directionWritten = false;
  for (const SdpSectionText::Line& line : source.lines) {
    switch (line.kind) {
      case Kind::kOther:
        out->push_back(line.text);
        break;
      case Kind::kDirection:
        if (!directionEdited) {
          out->push_back(line.text);
        } else if (!directionWritten) {
          out->push_back(directionLine(description.direction()));
        }
        directionWritten = true;
        break;
      case Kind::kRtpmap:
      case Kind::kFmtp:
      case Kind::kRtcpFb:
        if (!codecsEdited) {
          out->push_back(line.text);
        } else if (!codecsWritten) {
          // All codec lines go where the first of them was, in the new order.
          for (const cricket::Codec& codec : codecs) appendCodecLines(codec, &source, out);
        }
        codecsWritten = true;
        break;
    }
  }
  if (codecsEdited && !codecsWritten) {
    for (const cricket::Codec& codec : codecs) appendCodecLines(codec, &source, out);
  }
  if (directionEdited && !directionWritten) out->push_back(directionLine(description.direction()));
}

void writeNewSection(const cricket::ContentInfo& content, const cricket::MediaContentDescription& description,
                     Lines* out) {
  std::string line = "m=" + description.media_name() + (content.rejected ? " 0 " : " 9 ") + description.protocol();
  if (description.codecs().empty()) {
    line += description.type() == cricket::MEDIA_TYPE_DATA ? " webrtc-datachannel" : " 0";
  } else {
    line += payloadList(description.codecs());
  }
  out->push_back(std::move(line));
  out->push_back("c=IN IP4 0.0.0.0");
  if (content.bundle_only) out->push_back("a=bundle-only");
  if (!content.name.empty()) out->push_back("a=mid:" + content.name);
  if (description.type() == cricket::MEDIA_TYPE_AUDIO || description.type() == cricket::MEDIA_TYPE_VIDEO) {
    out->push_back(directionLine(description.direction()));
    if (description.rtcp_mux()) out->push_back("a=rtcp-mux");
  }
  for (const cricket::Codec& codec : description.codecs()) appendCodecLines(codec, nullptr, out);
}

}  // namespace

std::string SdpWriter::Write(const cricket::SessionDescription& description) {
  Lines lines;
  if (const auto& session = description.source_text()) {
    lines = session->lines;
  } else {
    lines = {"v=0", "o=- 0 0 IN IP4 127.0.0.1", "s=-", "t=0 0"};
  }
  for (const cricket::ContentInfo& content : description.contents()) {
    const cricket::MediaContentDescription* media = content.media_description();
    if (media == nullptr) continue;
    if (media->source_text()) {
      writeParsedSection(*media, *media->source_text(), &lines);
    } else {
      writeNewSection(content, *media, &lines);
    }
  }
  size_t size = 0;
  for (const std::string& line : lines) size += line.size() + 2;
  std::string text;
  text.reserve(size);
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

}  // namespace webrtc_engine
