// SDP text to the editable model and back: text comes back unchanged when
// nothing was edited, each edit the call core makes shows in exactly the
// lines it should, and hostile text gives a clear error or is kept as it
// was, never a crash.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "api/jsep.h"
#include "pc/session_description.h"
#include "sdp/sdp_parser.h"
#include "sdp/sdp_writer.h"

namespace webrtc_engine {
namespace {

// An offer as Chromium 120 makes it (shortened to four video codecs): audio
// with RED and static payload types, video with rtx after each codec, and a
// data channel section.
const std::string kChromiumOffer =
    "v=0\r\n"
    "o=- 4611731400430051336 2 IN IP4 127.0.0.1\r\n"
    "s=-\r\n"
    "t=0 0\r\n"
    "a=group:BUNDLE 0 1 2\r\n"
    "a=extmap-allow-mixed\r\n"
    "a=msid-semantic: WMS s1\r\n"
    "m=audio 9 UDP/TLS/RTP/SAVPF 111 63 9 0 8 13 110 126\r\n"
    "c=IN IP4 0.0.0.0\r\n"
    "a=rtcp:9 IN IP4 0.0.0.0\r\n"
    "a=ice-ufrag:Fq6v\r\n"
    "a=ice-pwd:4Vv9sFFkQbM0ZCpU8JQ5vIAm\r\n"
    "a=ice-options:trickle\r\n"
    "a=fingerprint:sha-256 "
    "7B:8D:2B:9A:61:0E:0B:5E:46:2A:B2:7F:73:53:E4:1C:4E:D0:45:83:2E:1A:5F:67:0A:6B:58:12:38:95:6C:0C\r\n"
    "a=setup:actpass\r\n"
    "a=mid:0\r\n"
    "a=extmap:1 urn:ietf:params:rtp-hdrext:ssrc-audio-level\r\n"
    "a=extmap:3 http://www.ietf.org/id/draft-holmer-rmcat-transport-wide-cc-extensions-01\r\n"
    "a=extmap:4 urn:ietf:params:rtp-hdrext:sdes:mid\r\n"
    "a=sendrecv\r\n"
    "a=msid:s1 mic\r\n"
    "a=rtcp-mux\r\n"
    "a=rtcp-rsize\r\n"
    "a=rtcp-xr:rcvr-rtt=all\r\n"
    "a=rtpmap:111 opus/48000/2\r\n"
    "a=rtcp-fb:111 transport-cc\r\n"
    "a=fmtp:111 minptime=10;useinbandfec=1\r\n"
    "a=rtpmap:63 red/48000/2\r\n"
    "a=fmtp:63 111/111\r\n"
    "a=rtpmap:9 G722/8000\r\n"
    "a=rtpmap:0 PCMU/8000\r\n"
    "a=rtpmap:8 PCMA/8000\r\n"
    "a=rtpmap:13 CN/8000\r\n"
    "a=rtpmap:110 telephone-event/48000\r\n"
    "a=rtpmap:126 telephone-event/8000\r\n"
    "a=ssrc:3127452718 cname:Zv1VyGz0Tsb4d1aw\r\n"
    "a=ssrc:3127452718 msid:s1 mic\r\n"
    "m=video 9 UDP/TLS/RTP/SAVPF 96 97 98 99 45 46\r\n"
    "c=IN IP4 0.0.0.0\r\n"
    "a=rtcp:9 IN IP4 0.0.0.0\r\n"
    "a=ice-ufrag:Fq6v\r\n"
    "a=ice-pwd:4Vv9sFFkQbM0ZCpU8JQ5vIAm\r\n"
    "a=ice-options:trickle\r\n"
    "a=fingerprint:sha-256 "
    "7B:8D:2B:9A:61:0E:0B:5E:46:2A:B2:7F:73:53:E4:1C:4E:D0:45:83:2E:1A:5F:67:0A:6B:58:12:38:95:6C:0C\r\n"
    "a=setup:actpass\r\n"
    "a=mid:1\r\n"
    "a=extmap:14 urn:ietf:params:rtp-hdrext:toffset\r\n"
    "a=sendrecv\r\n"
    "a=msid:s1 cam\r\n"
    "a=rtcp-mux\r\n"
    "a=rtcp-rsize\r\n"
    "a=rtcp-xr:rcvr-rtt=all\r\n"
    "a=rtpmap:96 VP8/90000\r\n"
    "a=rtcp-fb:96 goog-remb\r\n"
    "a=rtcp-fb:96 transport-cc\r\n"
    "a=rtcp-fb:96 ccm fir\r\n"
    "a=rtcp-fb:96 nack\r\n"
    "a=rtcp-fb:96 nack pli\r\n"
    "a=rtpmap:97 rtx/90000\r\n"
    "a=fmtp:97 apt=96\r\n"
    "a=rtpmap:98 VP9/90000\r\n"
    "a=rtcp-fb:98 nack\r\n"
    "a=rtcp-fb:98 nack pli\r\n"
    "a=fmtp:98 profile-id=0\r\n"
    "a=rtpmap:99 rtx/90000\r\n"
    "a=fmtp:99 apt=98\r\n"
    "a=rtpmap:45 AV1/90000\r\n"
    "a=rtcp-fb:45 nack\r\n"
    "a=fmtp:45 level-idx=5;profile=0;tier=0\r\n"
    "a=rtpmap:46 rtx/90000\r\n"
    "a=fmtp:46 apt=45\r\n"
    "a=ssrc-group:FID 1001 1002\r\n"
    "a=ssrc:1001 cname:Zv1VyGz0Tsb4d1aw\r\n"
    "a=ssrc:1002 cname:Zv1VyGz0Tsb4d1aw\r\n"
    "m=application 9 UDP/DTLS/SCTP webrtc-datachannel\r\n"
    "c=IN IP4 0.0.0.0\r\n"
    "a=ice-ufrag:Fq6v\r\n"
    "a=ice-pwd:4Vv9sFFkQbM0ZCpU8JQ5vIAm\r\n"
    "a=ice-options:trickle\r\n"
    "a=fingerprint:sha-256 "
    "7B:8D:2B:9A:61:0E:0B:5E:46:2A:B2:7F:73:53:E4:1C:4E:D0:45:83:2E:1A:5F:67:0A:6B:58:12:38:95:6C:0C\r\n"
    "a=setup:actpass\r\n"
    "a=mid:2\r\n"
    "a=sctp-port:5000\r\n"
    "a=max-message-size:262144\r\n";

// An offer as webrtcbin makes it (GStreamer 1.22 through our peer
// connection: one Opus and one VP8 transceiver, bundled), with the ICE
// options at session level and the msid lines after the fingerprint.
const std::string kWebrtcbinOffer =
    "v=0\r\n"
    "o=- 6144792646939852013 0 IN IP4 0.0.0.0\r\n"
    "s=-\r\n"
    "t=0 0\r\n"
    "a=ice-options:trickle\r\n"
    "a=group:BUNDLE audio0 video1\r\n"
    "m=audio 9 UDP/TLS/RTP/SAVPF 111\r\n"
    "c=IN IP4 0.0.0.0\r\n"
    "a=setup:actpass\r\n"
    "a=ice-ufrag:VXrbNQlomK/6dNr82DQ9SQxNcsEttISX\r\n"
    "a=ice-pwd:gTgzokV7t7WZ0UzS0gtfqBwv2ojZtaFd\r\n"
    "a=rtcp-mux\r\n"
    "a=rtcp-rsize\r\n"
    "a=sendrecv\r\n"
    "a=rtpmap:111 OPUS/48000/2\r\n"
    "a=rtcp-fb:111 transport-cc\r\n"
    "a=fmtp:111 sprop-stereo=0;sprop-maxcapturerate=48000;minptime=10;useinbandfec=1\r\n"
    "a=ssrc:3083191537 msid:s mic\r\n"
    "a=ssrc:3083191537 cname:user2192919704@host-dec4fce3\r\n"
    "a=mid:audio0\r\n"
    "a=fingerprint:sha-256 "
    "E9:F0:11:A4:42:3B:D7:C8:A2:5D:07:DC:E8:1B:F5:C9:77:C5:18:18:76:2F:1A:F4:83:FD:62:1D:9E:7A:F7:18\r\n"
    "a=rtcp-mux-only\r\n"
    "a=msid:s mic\r\n"
    "m=video 0 UDP/TLS/RTP/SAVPF 96\r\n"
    "c=IN IP4 0.0.0.0\r\n"
    "a=setup:actpass\r\n"
    "a=ice-ufrag:VXrbNQlomK/6dNr82DQ9SQxNcsEttISX\r\n"
    "a=ice-pwd:gTgzokV7t7WZ0UzS0gtfqBwv2ojZtaFd\r\n"
    "a=bundle-only\r\n"
    "a=rtcp-mux\r\n"
    "a=rtcp-rsize\r\n"
    "a=sendrecv\r\n"
    "a=rtpmap:96 VP8/90000\r\n"
    "a=rtcp-fb:96 nack pli\r\n"
    "a=rtcp-fb:96 ccm fir\r\n"
    "a=rtcp-fb:96 transport-cc\r\n"
    "a=ssrc:1016695381 msid:s cam\r\n"
    "a=ssrc:1016695381 cname:user2192919704@host-dec4fce3\r\n"
    "a=mid:video1\r\n"
    "a=fingerprint:sha-256 "
    "E9:F0:11:A4:42:3B:D7:C8:A2:5D:07:DC:E8:1B:F5:C9:77:C5:18:18:76:2F:1A:F4:83:FD:62:1D:9E:7A:F7:18\r\n"
    "a=rtcp-mux-only\r\n"
    "a=msid:s cam\r\n";

std::unique_ptr<cricket::SessionDescription> parse(const std::string& text) {
  webrtc::SdpParseError error;
  auto description = SdpParser::Parse(text, &error);
  EXPECT_NE(description, nullptr) << error.description << " at '" << error.line << "'";
  return description;
}

// --- the edits the call core makes, through the public model only

template <class Edit>
void forEachSection(cricket::SessionDescription& description, cricket::MediaType type, Edit edit) {
  for (cricket::ContentInfo& content : description.contents()) {
    cricket::MediaContentDescription* media = content.media_description();
    if (media == nullptr || media->type() != type) continue;
    std::vector<cricket::Codec> codecs = media->codecs();
    edit(*media, codecs);
    media->set_codecs(codecs);
  }
}

void addAudioNack(cricket::SessionDescription& description) {
  forEachSection(description, cricket::MEDIA_TYPE_AUDIO, [](auto&, std::vector<cricket::Codec>& codecs) {
    for (cricket::AudioCodec& codec : codecs) {
      codec.AddFeedbackParam(cricket::FeedbackParam("nack", ""));
      codec.AddFeedbackParam(cricket::FeedbackParam("nack", "pli"));
    }
  });
}

void redFirst(cricket::SessionDescription& description) {
  forEachSection(description, cricket::MEDIA_TYPE_AUDIO, [](auto&, std::vector<cricket::Codec>& codecs) {
    std::stable_partition(codecs.begin(), codecs.end(),
                          [](const cricket::Codec& codec) { return codec.name == "red"; });
  });
}

void opusParameters(cricket::SessionDescription& description) {
  forEachSection(description, cricket::MEDIA_TYPE_AUDIO, [](auto&, std::vector<cricket::Codec>& codecs) {
    for (cricket::Codec& codec : codecs) {
      if (codec.name != "opus") continue;
      codec.SetParam("useinbandfec", 1);
      codec.SetParam("usedtx", 1);
      codec.SetParam("maxaveragebitrate", 64000);
      codec.SetParam("dred", 100);
    }
  });
}

void noStereo(cricket::SessionDescription& description) {
  forEachSection(description, cricket::MEDIA_TYPE_AUDIO, [](auto&, std::vector<cricket::Codec>& codecs) {
    for (cricket::Codec& codec : codecs) {
      if (auto found = codec.params.find("stereo"); found != codec.params.end()) found->second = "0";
    }
  });
}

// The named codecs first in the list's order, each with the rtx right
// after it, in sections that receive.
std::function<void(cricket::SessionDescription&)> preferVideo(std::vector<std::string> names) {
  return [names](cricket::SessionDescription& description) {
    forEachSection(description, cricket::MEDIA_TYPE_VIDEO,
                   [&](cricket::MediaContentDescription& media, std::vector<cricket::Codec>& codecs) {
                     using webrtc::RtpTransceiverDirection;
                     if (media.direction() != RtpTransceiverDirection::kSendRecv &&
                         media.direction() != RtpTransceiverDirection::kRecvOnly) {
                       return;
                     }
                     std::vector<cricket::VideoCodec> front;
                     std::vector<cricket::VideoCodec> rest = codecs;
                     for (const std::string& name : names) {
                       for (size_t i = 0; i < rest.size();) {
                         if (rest[i].name != name) {
                           ++i;
                           continue;
                         }
                         front.push_back(rest[i]);
                         rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i));
                         if (i < rest.size() && rest[i].name == "rtx") {
                           front.push_back(rest[i]);
                           rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i));
                         }
                       }
                     }
                     front.insert(front.end(), rest.begin(), rest.end());
                     codecs = front;
                   });
  };
}

std::string replaced(std::string text, const std::vector<std::pair<std::string, std::string>>& replacements) {
  for (const auto& [from, to] : replacements) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << "fixture lacks: " << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
  }
  return text;
}

TEST(SdpModelTest, TextComesBackUnchangedWhenNothingWasEdited) {
  const std::string lfOnly = "v=0\no=- 1 1 IN IP4 0.0.0.0\ns=-\nt=0 0\nm=audio 9 RTP/AVP 0\na=rtpmap:0 PCMU/8000\n";
  const struct {
    const char* name;
    std::string text;
    std::string expected;
  } cases[] = {
      {"chromium", kChromiumOffer, kChromiumOffer},
      {"webrtcbin", kWebrtcbinOffer, kWebrtcbinOffer},
      {"LF line ends come back as CRLF", lfOnly,
       "v=0\r\no=- 1 1 IN IP4 0.0.0.0\r\ns=-\r\nt=0 0\r\nm=audio 9 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto description = parse(c.text);
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(SdpWriter::Write(*description), c.expected);
    // Setting the same codecs back is no edit.
    for (cricket::ContentInfo& content : description->contents()) {
      content.media_description()->set_codecs(std::vector<cricket::Codec>(content.media_description()->codecs()));
    }
    EXPECT_EQ(SdpWriter::Write(*description->Clone()), c.expected);
  }
}

TEST(SdpModelTest, ReadsKindsDirectionsAndCodecs) {
  auto description = parse(kChromiumOffer);
  ASSERT_NE(description, nullptr);
  const cricket::ContentInfos& contents = description->contents();
  ASSERT_EQ(contents.size(), 3u);
  EXPECT_EQ(contents[0].mid(), "0");
  EXPECT_EQ(contents[0].type, cricket::MediaProtocolType::kRtp);
  EXPECT_EQ(contents[2].type, cricket::MediaProtocolType::kSctp);
  EXPECT_EQ(contents[2].media_description()->type(), cricket::MEDIA_TYPE_DATA);
  EXPECT_TRUE(contents[2].media_description()->codecs().empty());

  const cricket::MediaContentDescription* audio = contents[0].media_description();
  EXPECT_EQ(audio->type(), cricket::MEDIA_TYPE_AUDIO);
  ASSERT_NE(audio->as_audio(), nullptr);
  EXPECT_EQ(audio->as_video(), nullptr);
  EXPECT_EQ(audio->direction(), webrtc::RtpTransceiverDirection::kSendRecv);
  EXPECT_TRUE(audio->rtcp_mux());
  const std::vector<cricket::Codec>& codecs = audio->as_audio()->codecs();
  ASSERT_EQ(codecs.size(), 8u);
  EXPECT_EQ(codecs[0].id, 111);
  EXPECT_EQ(codecs[0].name, "opus");
  EXPECT_EQ(codecs[0].clockrate, 48000);
  EXPECT_EQ(codecs[0].channels, 2u);
  int useFec = 0;
  EXPECT_TRUE(codecs[0].GetParam("useinbandfec", &useFec));
  EXPECT_EQ(useFec, 1);
  std::string minptime;
  EXPECT_TRUE(codecs[0].GetParam("minptime", &minptime));
  EXPECT_EQ(minptime, "10");
  EXPECT_FALSE(codecs[0].GetParam("stereo", &minptime));
  EXPECT_TRUE(codecs[0].HasFeedbackParam(cricket::FeedbackParam("transport-cc")));
  EXPECT_EQ(codecs[1].params.at(""), "111/111");  // RED's redundancy list
  EXPECT_EQ(codecs[3].name, "PCMU");
  EXPECT_EQ(codecs[3].channels, 1u);

  const cricket::MediaContentDescription* video = description->GetContentDescriptionByName("1");
  ASSERT_NE(video, nullptr);
  ASSERT_NE(video->as_video(), nullptr);
  EXPECT_EQ(video->as_audio(), nullptr);
  const std::vector<cricket::Codec>& videoCodecs = video->codecs();
  ASSERT_EQ(videoCodecs.size(), 6u);
  EXPECT_EQ(videoCodecs[0].feedback_params.params(),
            (std::vector<cricket::FeedbackParam>{
                {"goog-remb", ""}, {"transport-cc", ""}, {"ccm", "fir"}, {"nack", ""}, {"nack", "pli"}}));
  EXPECT_EQ(videoCodecs[1].AssociatedPayloadType(), 96);
  EXPECT_EQ(videoCodecs[4].params.at("level-idx"), "5");

  // A bundled section with port 0 is not turned down; its mids come through.
  auto bundled = parse(kWebrtcbinOffer);
  ASSERT_NE(bundled, nullptr);
  EXPECT_FALSE(bundled->contents()[1].rejected);
  EXPECT_TRUE(bundled->contents()[1].bundle_only);
  EXPECT_EQ(bundled->contents()[1].mid(), "video1");
  // webrtcbin's "OPUS" reads as "opus" (and is written back as it was).
  EXPECT_EQ(bundled->contents()[0].media_description()->codecs()[0].name, "opus");
  EXPECT_NE(bundled->FirstContentByType(cricket::MEDIA_TYPE_AUDIO), nullptr);
}

TEST(SdpModelTest, EditsShowInTheirLinesOnly) {
  const std::string stereoOffer = replaced(
      kChromiumOffer, {{"a=fmtp:111 minptime=10;useinbandfec=1", "a=fmtp:111 minptime=10;stereo=1;useinbandfec=1"}});
  const struct {
    const char* name;
    std::string text;
    std::function<void(cricket::SessionDescription&)> edit;
    std::vector<std::pair<std::string, std::string>> changes;
  } cases[] = {
      {"audio nack and nack pli",
       kChromiumOffer,
       addAudioNack,
       {{"a=rtcp-fb:111 transport-cc\r\n",
         "a=rtcp-fb:111 transport-cc\r\na=rtcp-fb:111 nack\r\na=rtcp-fb:111 nack pli\r\n"},
        {"a=rtpmap:63 red/48000/2\r\n", "a=rtpmap:63 red/48000/2\r\na=rtcp-fb:63 nack\r\na=rtcp-fb:63 nack pli\r\n"},
        {"a=rtpmap:9 G722/8000\r\n", "a=rtpmap:9 G722/8000\r\na=rtcp-fb:9 nack\r\na=rtcp-fb:9 nack pli\r\n"},
        {"a=rtpmap:0 PCMU/8000\r\n", "a=rtpmap:0 PCMU/8000\r\na=rtcp-fb:0 nack\r\na=rtcp-fb:0 nack pli\r\n"},
        {"a=rtpmap:8 PCMA/8000\r\n", "a=rtpmap:8 PCMA/8000\r\na=rtcp-fb:8 nack\r\na=rtcp-fb:8 nack pli\r\n"},
        {"a=rtpmap:13 CN/8000\r\n", "a=rtpmap:13 CN/8000\r\na=rtcp-fb:13 nack\r\na=rtcp-fb:13 nack pli\r\n"},
        {"a=rtpmap:110 telephone-event/48000\r\n",
         "a=rtpmap:110 telephone-event/48000\r\na=rtcp-fb:110 nack\r\na=rtcp-fb:110 nack pli\r\n"},
        {"a=rtpmap:126 telephone-event/8000\r\n",
         "a=rtpmap:126 telephone-event/8000\r\na=rtcp-fb:126 nack\r\na=rtcp-fb:126 nack pli\r\n"}}},
      {"red first",
       kChromiumOffer,
       redFirst,
       {{"UDP/TLS/RTP/SAVPF 111 63 9", "UDP/TLS/RTP/SAVPF 63 111 9"},
        {"a=rtpmap:111 opus/48000/2\r\na=rtcp-fb:111 transport-cc\r\na=fmtp:111 minptime=10;useinbandfec=1\r\n"
         "a=rtpmap:63 red/48000/2\r\na=fmtp:63 111/111\r\n",
         "a=rtpmap:63 red/48000/2\r\na=fmtp:63 111/111\r\n"
         "a=rtpmap:111 opus/48000/2\r\na=rtcp-fb:111 transport-cc\r\na=fmtp:111 minptime=10;useinbandfec=1\r\n"}}},
      {"opus parameters keep the written order, new ones after",
       kChromiumOffer,
       opusParameters,
       {{"a=fmtp:111 minptime=10;useinbandfec=1\r\n",
         "a=fmtp:111 minptime=10;useinbandfec=1;dred=100;maxaveragebitrate=64000;usedtx=1\r\n"}}},
      {"remote stereo off",
       stereoOffer,
       noStereo,
       {{"a=fmtp:111 minptime=10;stereo=1;useinbandfec=1", "a=fmtp:111 minptime=10;stereo=0;useinbandfec=1"}}},
      {"video preference keeps each rtx after its codec",
       kChromiumOffer,
       preferVideo({"AV1", "VP9"}),
       {{"UDP/TLS/RTP/SAVPF 96 97 98 99 45 46", "UDP/TLS/RTP/SAVPF 45 46 98 99 96 97"},
        {"a=rtpmap:96 VP8/90000\r\na=rtcp-fb:96 goog-remb\r\na=rtcp-fb:96 transport-cc\r\na=rtcp-fb:96 ccm fir\r\n"
         "a=rtcp-fb:96 nack\r\na=rtcp-fb:96 nack pli\r\na=rtpmap:97 rtx/90000\r\na=fmtp:97 apt=96\r\n"
         "a=rtpmap:98 VP9/90000\r\na=rtcp-fb:98 nack\r\na=rtcp-fb:98 nack pli\r\na=fmtp:98 profile-id=0\r\n"
         "a=rtpmap:99 rtx/90000\r\na=fmtp:99 apt=98\r\n"
         "a=rtpmap:45 AV1/90000\r\na=rtcp-fb:45 nack\r\na=fmtp:45 level-idx=5;profile=0;tier=0\r\n"
         "a=rtpmap:46 rtx/90000\r\na=fmtp:46 apt=45\r\n",
         "a=rtpmap:45 AV1/90000\r\na=rtcp-fb:45 nack\r\na=fmtp:45 level-idx=5;profile=0;tier=0\r\n"
         "a=rtpmap:46 rtx/90000\r\na=fmtp:46 apt=45\r\n"
         "a=rtpmap:98 VP9/90000\r\na=rtcp-fb:98 nack\r\na=rtcp-fb:98 nack pli\r\na=fmtp:98 profile-id=0\r\n"
         "a=rtpmap:99 rtx/90000\r\na=fmtp:99 apt=98\r\n"
         "a=rtpmap:96 VP8/90000\r\na=rtcp-fb:96 goog-remb\r\na=rtcp-fb:96 transport-cc\r\na=rtcp-fb:96 ccm fir\r\n"
         "a=rtcp-fb:96 nack\r\na=rtcp-fb:96 nack pli\r\na=rtpmap:97 rtx/90000\r\na=fmtp:97 apt=96\r\n"}}},
      {"video preference leaves a send-only section alone",
       replaced(kChromiumOffer, {{"a=sendrecv\r\na=msid:s1 cam", "a=sendonly\r\na=msid:s1 cam"}}),
       preferVideo({"VP9"}),
       {}},
      {"removed codecs lose their lines",
       kChromiumOffer,
       [](cricket::SessionDescription& description) {
         forEachSection(description, cricket::MEDIA_TYPE_VIDEO,
                        [](auto&, std::vector<cricket::Codec>& codecs) { codecs.resize(2); });
       },
       {{"UDP/TLS/RTP/SAVPF 96 97 98 99 45 46", "UDP/TLS/RTP/SAVPF 96 97"},
        {"a=rtpmap:98 VP9/90000\r\na=rtcp-fb:98 nack\r\na=rtcp-fb:98 nack pli\r\na=fmtp:98 profile-id=0\r\n"
         "a=rtpmap:99 rtx/90000\r\na=fmtp:99 apt=98\r\n"
         "a=rtpmap:45 AV1/90000\r\na=rtcp-fb:45 nack\r\na=fmtp:45 level-idx=5;profile=0;tier=0\r\n"
         "a=rtpmap:46 rtx/90000\r\na=fmtp:46 apt=45\r\n",
         ""}}},
      {"an fmtp left without parameters goes, removed feedback goes",
       kChromiumOffer,
       [](cricket::SessionDescription& description) {
         forEachSection(description, cricket::MEDIA_TYPE_AUDIO, [](auto&, std::vector<cricket::Codec>& codecs) {
           EXPECT_TRUE(codecs[0].RemoveParam("minptime"));
           EXPECT_TRUE(codecs[0].RemoveParam("useinbandfec"));
           EXPECT_FALSE(codecs[0].RemoveParam("useinbandfec"));
           EXPECT_TRUE(codecs[0].feedback_params.Remove(cricket::FeedbackParam("transport-cc")));
         });
       },
       {{"a=rtcp-fb:111 transport-cc\r\na=fmtp:111 minptime=10;useinbandfec=1\r\n", ""}}},
      {"nameless fmtp values stay nameless",
       kChromiumOffer,
       [](cricket::SessionDescription& description) {
         forEachSection(description, cricket::MEDIA_TYPE_AUDIO, [](auto&, std::vector<cricket::Codec>& codecs) {
           codecs[1].SetParam("", "111/111/111");
           codecs[2].SetParam("", "a=b");  // would read as a name if written bare
         });
       },
       {{"a=fmtp:63 111/111\r\n", "a=fmtp:63 111/111/111\r\n"},
        {"a=rtpmap:9 G722/8000\r\n", "a=rtpmap:9 G722/8000\r\na=fmtp:9 =a=b\r\n"}}},
      {"a new codec gets all its lines; a renamed one a new rtpmap",
       kChromiumOffer,
       [](cricket::SessionDescription& description) {
         forEachSection(description, cricket::MEDIA_TYPE_AUDIO, [](auto&, std::vector<cricket::Codec>& codecs) {
           codecs[2].name = "G7221";
           codecs[2].clockrate = 16000;
           cricket::AudioCodec added = cricket::CreateAudioCodec(100, "L16", 44100, 2);
           added.SetParam("ptime", 20);
           added.AddFeedbackParam(cricket::FeedbackParam("nack"));
           codecs.push_back(added);
         });
       },
       {{"9 0 8 13 110 126\r\n", "9 0 8 13 110 126 100\r\n"},
        {"a=rtpmap:9 G722/8000\r\n", "a=rtpmap:9 G7221/16000\r\n"},
        {"a=rtpmap:126 telephone-event/8000\r\n",
         "a=rtpmap:126 telephone-event/8000\r\na=rtpmap:100 L16/44100/2\r\na=rtcp-fb:100 nack\r\na=fmtp:100 "
         "ptime=20\r\n"}}},
      {"direction",
       kWebrtcbinOffer,
       [](cricket::SessionDescription& description) {
         description.contents()[1].media_description()->set_direction(webrtc::RtpTransceiverDirection::kRecvOnly);
       },
       {{"a=rtcp-rsize\r\na=sendrecv\r\na=rtpmap:96", "a=rtcp-rsize\r\na=recvonly\r\na=rtpmap:96"}}},
      {"a removed section goes whole",
       kChromiumOffer,
       [](cricket::SessionDescription& description) { EXPECT_TRUE(description.RemoveContentByName("2")); },
       {{kChromiumOffer.substr(kChromiumOffer.find("m=application")), ""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto description = parse(c.text);
    ASSERT_NE(description, nullptr);
    c.edit(*description);
    const std::string written = SdpWriter::Write(*description);
    EXPECT_EQ(written, replaced(c.text, c.changes));
    // What was written reads back as the edited model.
    auto again = parse(written);
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->contents().size(), description->contents().size());
    for (size_t i = 0; i < description->contents().size(); ++i) {
      EXPECT_EQ(again->contents()[i].media_description()->codecs(),
                description->contents()[i].media_description()->codecs());
      EXPECT_EQ(again->contents()[i].media_description()->direction(),
                description->contents()[i].media_description()->direction());
    }
  }
}

TEST(SdpModelTest, SectionsMadeInCodeAreWritten) {
  cricket::SessionDescription description;
  cricket::ContentInfo content(cricket::MediaProtocolType::kRtp);
  content.set_mid("a");
  auto audio = std::make_unique<cricket::AudioContentDescription>();
  audio->set_protocol("UDP/TLS/RTP/SAVPF");
  audio->set_direction(webrtc::RtpTransceiverDirection::kSendOnly);
  audio->set_rtcp_mux(true);
  cricket::AudioCodec opus = cricket::CreateAudioCodec(111, "opus", 48000, 2);
  opus.SetParam("useinbandfec", 1);
  audio->AddCodec(opus);
  content.set_media_description(std::move(audio));
  description.AddContent(content);  // a copy: the original stays usable
  ASSERT_NE(content.media_description(), nullptr);

  const std::string written = SdpWriter::Write(description);
  EXPECT_EQ(written,
            "v=0\r\no=- 0 0 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n"
            "m=audio 9 UDP/TLS/RTP/SAVPF 111\r\nc=IN IP4 0.0.0.0\r\na=mid:a\r\na=sendonly\r\na=rtcp-mux\r\n"
            "a=rtpmap:111 opus/48000/2\r\na=fmtp:111 useinbandfec=1\r\n");
  auto again = parse(written);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->contents()[0].media_description()->codecs(),
            description.contents()[0].media_description()->codecs());
}

TEST(SdpModelTest, HostileTextGivesAClearErrorOrIsKept) {
  const std::string head = "v=0\r\no=- 1 1 IN IP4 0.0.0.0\r\ns=-\r\nt=0 0\r\n";
  const std::string hugeValue(1 << 20, 'x');
  const struct {
    const char* name;
    std::string text;
    const char* error;  // part of the error's description; null: parses and comes back unchanged
    const char* errorLine;
  } cases[] = {
      {"empty", "", "empty", ""},
      {"not SDP", "hello", "Invalid SDP line", "hello"},
      {"binary", std::string("v=0\r\n\0\x01\xff", 8), "Invalid SDP line", nullptr},
      {"m= without its fields", head + "m=audio 9\r\n", "Expect line: m=", "m=audio 9"},
      {"m= port not a number", head + "m=audio nine RTP/AVP 0\r\n", "Invalid port", "m=audio nine RTP/AVP 0"},
      {"payload type not a number", head + "m=audio 9 RTP/AVP 0 x\r\n", "Invalid payload type", nullptr},
      {"payload type out of range", head + "m=video 9 RTP/AVP 96 128\r\n", "Invalid payload type", nullptr},
      {"payload type twice", head + "m=audio 9 RTP/AVP 111 0 111\r\n", "Duplicate payload type", nullptr},
      {"rtpmap without clock rate", head + "m=audio 9 RTP/AVP 111\r\na=rtpmap:111 opus\r\n", "a=rtpmap",
       "a=rtpmap:111 opus"},
      {"rtpmap clock rate not a number", head + "m=audio 9 RTP/AVP 111\r\na=rtpmap:111 opus/fast/2\r\n", "a=rtpmap",
       nullptr},
      {"rtpmap payload type not a number", head + "m=audio 9 RTP/AVP 111\r\na=rtpmap:x opus/48000\r\n",
       "Invalid payload type", nullptr},
      {"rtpmap twice", head + "m=audio 9 RTP/AVP 111\r\na=rtpmap:111 opus/48000/2\r\na=rtpmap:111 opus/48000/2\r\n",
       "Duplicate a=rtpmap", nullptr},
      {"fmtp payload type not a number", head + "m=video 9 RTP/AVP 96\r\na=fmtp:apt=96\r\n", "Invalid payload type",
       nullptr},
      // Kept as written: lines about payload types the m= line does not
      // list, wildcard feedback, odd but harmless values, huge lines,
      // sections of kinds the model does not read.
      {"fmtp and rtpmap for an unlisted payload type",
       head + "m=video 9 RTP/AVP 96\r\na=rtpmap:96 VP8/90000\r\na=fmtp:99 apt=96\r\na=rtpmap:98 VP9/90000\r\n", nullptr,
       nullptr},
      {"wildcard and empty feedback, empty fmtp",
       head + "m=video 9 RTP/AVP 96\r\na=rtcp-fb:* nack\r\na=rtcp-fb:96\r\na=fmtp:96\r\na=fmtp:96 ;;x=;=y;z\r\n",
       nullptr, nullptr},
      {"huge attribute", head + "m=audio 9 RTP/AVP 0\r\na=x-huge:" + hugeValue + "\r\n", nullptr, nullptr},
      {"huge fmtp", head + "m=audio 9 RTP/AVP 0\r\na=fmtp:0 x=" + hugeValue + "\r\n", nullptr, nullptr},
      {"no m-section", head + "a=anything\r\n", nullptr, nullptr},
      {"unknown kinds", head + "m=text 9 RTP/AVP x y\r\nm=application 9 TCP/MSRP *\r\nm=audio 9 udp x\r\n", nullptr,
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    webrtc::SdpParseError error;
    auto description = SdpParser::Parse(c.text, &error);
    if (c.error != nullptr) {
      EXPECT_EQ(description, nullptr);
      EXPECT_NE(error.description.find(c.error), std::string::npos) << error.description;
      if (c.errorLine != nullptr) {
        EXPECT_EQ(error.line, c.errorLine);
      }
      continue;
    }
    ASSERT_NE(description, nullptr) << error.description << " at '" << error.line << "'";
    EXPECT_EQ(SdpWriter::Write(*description), c.text);
    // An edit elsewhere in the section still keeps them.
    for (cricket::ContentInfo& content : description->contents()) {
      content.media_description()->set_direction(webrtc::RtpTransceiverDirection::kInactive);
      std::vector<cricket::Codec> codecs = content.media_description()->codecs();
      std::reverse(codecs.begin(), codecs.end());
      content.media_description()->set_codecs(codecs);
    }
    const std::string edited = SdpWriter::Write(*description);
    EXPECT_EQ(parse(edited) != nullptr, true);
    if (c.text.find("a=fmtp:99 apt=96") != std::string::npos) {
      EXPECT_NE(edited.find("a=fmtp:99 apt=96\r\na=rtpmap:98 VP9/90000"), std::string::npos) << edited;
    }
  }
}

TEST(SdpModelTest, OddParametersReadAsWritten) {
  auto description = parse(
      "v=0\r\no=- 1 1 IN IP4 0.0.0.0\r\ns=-\r\nt=0 0\r\nm=video 9 RTP/AVP 96\r\n"
      "a=rtpmap:96 H264/90000\r\na=fmtp:96 ;;x=;=y;z; profile-level-id = 42e01f \r\n");
  ASSERT_NE(description, nullptr);
  const cricket::Codec& codec = description->contents()[0].media_description()->codecs()[0];
  EXPECT_EQ(codec.params, (cricket::CodecParameterMap{{"x", ""}, {"", "z"}, {"profile-level-id", "42e01f"}}));
  int value = 0;
  EXPECT_FALSE(codec.GetParam("profile-level-id", &value));  // not a whole number
  EXPECT_FALSE(codec.GetParam("x", &value));
  EXPECT_TRUE(codec.IsNamed("h264"));
  EXPECT_EQ(codec.AssociatedPayloadType(), -1);
}

}  // namespace
}  // namespace webrtc_engine
