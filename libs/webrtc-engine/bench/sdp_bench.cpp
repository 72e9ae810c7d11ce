// Time to read a Chromium-sized offer into the editable model, to write it
// back untouched and after the call core's edits, and to hand an edited
// description's text out through SessionDescriptionInterface.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "api/jsep.h"
#include "pc/session_description.h"
#include "sdp/sdp_parser.h"
#include "sdp/sdp_writer.h"

namespace {

// Session lines, an audio section with eight codecs and a video section
// with `videoCodecs` codecs each followed by its rtx, as Chromium writes them.
std::string offer(int videoCodecs) {
  std::string text =
      "v=0\r\no=- 3007041444176124908 2 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\na=group:BUNDLE 0 1\r\n"
      "a=extmap-allow-mixed\r\na=msid-semantic: WMS s\r\n";
  const std::string transport =
      "c=IN IP4 0.0.0.0\r\na=rtcp:9 IN IP4 0.0.0.0\r\na=ice-ufrag:q563\r\na=ice-pwd:4Hly54C2VWQpqZ5zW/lY3A8n\r\n"
      "a=ice-options:trickle\r\na=fingerprint:sha-256 "
      "92:81:1D:C2:DA:F1:F6:74:80:6B:DD:3A:AA:8A:F0:D8:E6:CB:4F:59:78:DA:64:4F:6D:6D:53:8C:B9:81:83:13\r\n"
      "a=setup:actpass\r\n";
  text += "m=audio 9 UDP/TLS/RTP/SAVPF 111 63 9 0 8 13 110 126\r\n" + transport +
          "a=mid:0\r\na=extmap:1 urn:ietf:params:rtp-hdrext:ssrc-audio-level\r\na=sendrecv\r\na=msid:s a\r\n"
          "a=rtcp-mux\r\na=rtcp-rsize\r\na=rtpmap:111 opus/48000/2\r\na=rtcp-fb:111 transport-cc\r\n"
          "a=fmtp:111 minptime=10;useinbandfec=1\r\na=rtpmap:63 red/48000/2\r\na=fmtp:63 111/111\r\n"
          "a=rtpmap:9 G722/8000\r\na=rtpmap:0 PCMU/8000\r\na=rtpmap:8 PCMA/8000\r\na=rtpmap:13 CN/8000\r\n"
          "a=rtpmap:110 telephone-event/48000\r\na=rtpmap:126 telephone-event/8000\r\n"
          "a=ssrc:4130742992 cname:0YuH0polHXuLcSSo\r\n";
  std::string list;
  std::string codecs;
  const char* const names[] = {"VP8", "VP9", "H264", "AV1"};
  for (int i = 0; i < videoCodecs; ++i) {
    const int pt = 96 + 2 * i;
    const std::string p = std::to_string(pt);
    const std::string r = std::to_string(pt + 1);
    list += " " + p + " " + r;
    codecs += "a=rtpmap:" + p + " " + names[i % 4] + "/90000\r\n";
    for (const char* fb : {"goog-remb", "transport-cc", "ccm fir", "nack", "nack pli"}) {
      codecs += "a=rtcp-fb:" + p + " " + fb + "\r\n";
    }
    codecs += "a=fmtp:" + p + " level-asymmetry-allowed=1;packetization-mode=1;profile-level-id=42001f\r\n";
    codecs += "a=rtpmap:" + r + " rtx/90000\r\na=fmtp:" + r + " apt=" + p + "\r\n";
  }
  text += "m=video 9 UDP/TLS/RTP/SAVPF" + list + "\r\n" + transport +
          "a=mid:1\r\na=sendrecv\r\na=msid:s v\r\na=rtcp-mux\r\na=rtcp-rsize\r\n" + codecs +
          "a=ssrc-group:FID 1 2\r\na=ssrc:1 cname:0YuH0polHXuLcSSo\r\na=ssrc:2 cname:0YuH0polHXuLcSSo\r\n";
  return text;
}

// Audio NACK, Opus parameters, red first, the last video codec (and its
// rtx) first.
void edit(cricket::SessionDescription& description) {
  for (cricket::ContentInfo& content : description.contents()) {
    cricket::MediaContentDescription* media = content.media_description();
    std::vector<cricket::Codec> codecs = media->codecs();
    if (media->as_audio() != nullptr) {
      for (cricket::Codec& codec : codecs) {
        codec.AddFeedbackParam(cricket::FeedbackParam("nack", ""));
        codec.AddFeedbackParam(cricket::FeedbackParam("nack", "pli"));
        if (codec.name == "opus") {
          codec.SetParam("usedtx", 1);
          codec.SetParam("maxaveragebitrate", 64000);
        }
      }
      std::stable_partition(codecs.begin(), codecs.end(), [](const cricket::Codec& c) { return c.name == "red"; });
    } else if (codecs.size() >= 2) {
      std::rotate(codecs.begin(), codecs.end() - 2, codecs.end());
    }
    media->set_codecs(codecs);
  }
}

void parse(benchmark::State& state) {
  const std::string text = offer(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(webrtc_engine::SdpParser::Parse(text, nullptr));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(parse)->Arg(4)->Arg(16);

void writeUntouched(benchmark::State& state) {
  const auto description = webrtc_engine::SdpParser::Parse(offer(static_cast<int>(state.range(0))), nullptr);
  for (auto _ : state) benchmark::DoNotOptimize(webrtc_engine::SdpWriter::Write(*description));
}
BENCHMARK(writeUntouched)->Arg(4)->Arg(16);

void parseEditWrite(benchmark::State& state) {
  const std::string text = offer(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto description = webrtc_engine::SdpParser::Parse(text, nullptr);
    edit(*description);
    benchmark::DoNotOptimize(webrtc_engine::SdpWriter::Write(*description));
  }
}
BENCHMARK(parseEditWrite)->Arg(4)->Arg(16);

// CreateSessionDescription, edit, ToString: what the call core does per
// description.
void sessionDescriptionRound(benchmark::State& state) {
  const std::string text = offer(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto desc = webrtc::CreateSessionDescription(webrtc::SdpType::kOffer, text, nullptr);
    edit(*desc->description());
    std::string out;
    desc->ToString(&out);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(sessionDescriptionRound)->Arg(4)->Arg(16);

}  // namespace

BENCHMARK_MAIN();
