// Reading the streams out of session descriptions for the statistics
// report: any text is read without failing, and what cannot be understood is
// simply absent.

#include <gtest/gtest.h>

#include <string>

#include "peer_connection/sdp_stream_map.h"

namespace webrtc {
namespace {

TEST(SdpStreamMapTest, ReadsSectionsCodecsTracksAndSsrcs) {
  const SdpStreamMap map = SdpStreamMap::Parse(
      "v=0\r\no=- 1 0 IN IP4 0.0.0.0\r\ns=-\r\nt=0 0\r\n"
      "m=audio 9 UDP/TLS/RTP/SAVPF 111 0\r\na=mid:a\r\na=sendonly\r\na=rtpmap:111 opus/48000/2\r\n"
      "a=fmtp:111 minptime=10;useinbandfec=1\r\na=rtpmap:0 PCMU/8000\r\na=msid:s mic\r\na=ssrc:11 cname:x\r\n"
      "m=video 0 UDP/TLS/RTP/SAVPF 96 97\r\na=bundle-only\r\na=mid:v\r\na=rtpmap:96 VP8/90000\r\n"
      "a=rtpmap:97 rtx/90000\r\na=fmtp:97 apt=96\r\na=ssrc-group:FID 21 22\r\na=ssrc:21 msid:s cam\r\n"
      "a=ssrc:22 msid:s cam\r\n"
      "m=video 0 UDP/TLS/RTP/SAVPF 96\r\na=mid:gone\r\n");
  ASSERT_EQ(map.sections().size(), 3u);
  const auto& audio = map.sections()[0];
  EXPECT_EQ(audio.media, "audio");
  EXPECT_EQ(audio.mid, "a");
  EXPECT_EQ(audio.direction, "sendonly");
  EXPECT_FALSE(audio.rejected);
  EXPECT_EQ(audio.payloadTypes, (std::vector<int>{111, 0}));
  ASSERT_NE(audio.codec(111), nullptr);
  EXPECT_EQ(audio.codec(111)->clockRate, 48000u);
  EXPECT_EQ(audio.codec(111)->channels, 2u);
  EXPECT_EQ(audio.codec(111)->fmtp, "minptime=10;useinbandfec=1");
  EXPECT_FALSE(audio.codec(0)->channels.has_value());
  EXPECT_EQ(audio.codec(8), nullptr);
  EXPECT_FALSE(map.sections()[1].rejected);  // port 0 but only bundled
  EXPECT_TRUE(map.sections()[2].rejected);

  EXPECT_EQ(map.sectionOfSsrc(11), &audio);
  EXPECT_EQ(map.trackIdOfSsrc(11), "mic");  // from the section's a=msid
  EXPECT_EQ(map.sectionOfSsrc(21)->mid, "v");
  EXPECT_EQ(map.trackIdOfSsrc(21), "cam");
  EXPECT_EQ(map.rtxSsrcOf(21), 22u);
  EXPECT_EQ(map.sectionOfSsrc(22), nullptr);  // retransmissions are no stream of their own
  EXPECT_EQ(map.sectionOfSsrc(99), nullptr);
  EXPECT_EQ(map.trackIdOfSsrc(99), "");
  EXPECT_EQ(map.sectionOfMid("v"), &map.sections()[1]);
  EXPECT_EQ(map.sectionOfMid(""), nullptr);
}

TEST(SdpStreamMapTest, UnreadableTextGivesWhatCouldBeRead) {
  const char* const texts[] = {
      "",
      "garbage",
      "a=ssrc:5 msid:x y\r\n",  // before any m-section
      "m=\r\na=rtpmap:\r\na=rtpmap:x VP8/90000\r\na=rtpmap:96\r\na=rtpmap:96 VP8/fast\r\na=ssrc:-1 x\r\n"
      "a=ssrc:99999999999 msid:a b\r\na=fmtp:96\r\na=ssrc-group:FID 1\r\na=msid:\r\n",
      "m=video notaport RTP 96 x 97\na=mid:v\na=rtpmap:97 H264/90000\n",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    const SdpStreamMap map = SdpStreamMap::Parse(text);
    for (const auto& section : map.sections()) {
      for (const auto& codec : section.codecs) {
        if (!codec.name.empty()) {
          EXPECT_GT(codec.clockRate, 0u);
        }
      }
    }
    EXPECT_EQ(map.sectionOfSsrc(5), nullptr);
  }
  // The last one still yields its section and the codec it could read.
  const SdpStreamMap map = SdpStreamMap::Parse(texts[4]);
  ASSERT_EQ(map.sections().size(), 1u);
  EXPECT_EQ(map.sections()[0].mid, "v");
  EXPECT_EQ(map.sections()[0].payloadTypes, (std::vector<int>{96, 97}));
  ASSERT_NE(map.sections()[0].codec(97), nullptr);
  EXPECT_EQ(map.sections()[0].codec(97)->name, "H264");
}

TEST(SdpStreamMapTest, MimeTypesFollowTheUsualSpelling) {
  EXPECT_EQ(SdpStreamMap::MimeType("audio", "OPUS"), "audio/opus");
  EXPECT_EQ(SdpStreamMap::MimeType("audio", "opus"), "audio/opus");
  EXPECT_EQ(SdpStreamMap::MimeType("video", "VP8"), "video/VP8");
  EXPECT_EQ(SdpStreamMap::MimeType("video", "H264"), "video/H264");
}

}  // namespace
}  // namespace webrtc
