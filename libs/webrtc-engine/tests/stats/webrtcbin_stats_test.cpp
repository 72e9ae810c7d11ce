// The conversion of webrtcbin's "get-stats" replies, fed synthetic replies:
// malformed ones (nothing breaks, what cannot be read stays undefined), and
// one shaped like what webrtcbin 1.22 answers for a bundled audio and video
// call, whose streams are told apart through the descriptions.

#include <gst/gst.h>
#include <gst/webrtc/webrtc.h>
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "api/stats/rtcstats_objects.h"
#include "peer_connection/webrtcbin_stats.h"
#include "stats_test_support.h"

namespace webrtc::test {
namespace {

const Timestamp kTime = Timestamp::Micros(1'700'000'000'000'000);

// A reply: one field per statistics object, each written the way GStreamer
// prints structures.
class Reply {
public:
  Reply() : m_reply(gst_structure_new_empty("application/x-webrtc-stats")) {
    gst_init(nullptr, nullptr);
    g_type_ensure(GST_TYPE_WEBRTC_STATS_TYPE);
    g_type_ensure(GST_TYPE_WEBRTC_DATA_CHANNEL_STATE);
  }
  ~Reply() { gst_structure_free(m_reply); }
  Reply(const Reply&) = delete;
  Reply& operator=(const Reply&) = delete;

  Reply& add(const std::string& field, const std::string& text) {
    GstStructure* object = gst_structure_from_string(text.c_str(), nullptr);
    EXPECT_NE(object, nullptr) << "unreadable test structure: " << text;
    if (object != nullptr) {
      gst_structure_set(m_reply, field.c_str(), GST_TYPE_STRUCTURE, object, nullptr);
      gst_structure_free(object);
    }
    return *this;
  }
  // A field that is no statistics object at all.
  Reply& addInt(const std::string& field, int value) {
    gst_structure_set(m_reply, field.c_str(), G_TYPE_INT, value, nullptr);
    return *this;
  }
  const GstStructure* get() const { return m_reply; }

private:
  GstStructure* m_reply;
};

// ---------------------------------------------------------------------------
// Malformed replies

struct MalformedCase {
  const char* name;
  std::function<void(Reply&)> fill;
  std::function<void(const RTCStatsReport&)> check;
};

class MalformedReplyTest : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedReplyTest, NothingBreaksAndUnreadableMembersStayUndefined) {
  Reply reply;
  GetParam().fill(reply);
  const auto report = WebrtcbinStats::BuildReport(reply.get(), kTime);
  ASSERT_TRUE(report);
  EXPECT_EQ(report->timestamp(), kTime);
  ExpectReferencesResolve(*report);
  GetParam().check(*report);
}

const MalformedCase kMalformed[] = {
    {"NotAStructure", [](Reply& r) { r.addInt("inbound", 5); },
     [](const RTCStatsReport& report) { EXPECT_EQ(report.size(), 0u); }},
    {"UnknownTypeEnum",
     [](Reply& r) { r.add("x", "csrc, type=(GstWebRTCStatsType)csrc, id=(string)x, ssrc=(uint)5;"); },
     [](const RTCStatsReport& report) { EXPECT_EQ(report.size(), 0u); }},
    {"UnknownTypeText", [](Reply& r) { r.add("x", "mystery, type=(string)mystery, id=(string)x;"); },
     [](const RTCStatsReport& report) { EXPECT_EQ(report.size(), 0u); }},
    {"TypeOfWrongKindFallsBackToTheName",
     [](Reply& r) { r.add("in", "inbound-rtp, type=(int)3, id=(string)in, ssrc=(uint)7;"); },
     [](const RTCStatsReport& report) {
       const auto* in = report.GetAs<RTCInboundRtpStreamStats>("in");
       ASSERT_NE(in, nullptr);
       EXPECT_EQ(*in->ssrc, 7u);
     }},
    {"MissingIdTakesTheFieldName",
     [](Reply& r) { r.add("field-name", "outbound-rtp, type=(GstWebRTCStatsType)outbound-rtp, ssrc=(uint)9;"); },
     [](const RTCStatsReport& report) { EXPECT_NE(report.GetAs<RTCOutboundRtpStreamStats>("field-name"), nullptr); }},
    {"WrongFieldTypes",
     [](Reply& r) {
       r.add("in",
             "inbound-rtp, type=(GstWebRTCStatsType)inbound-rtp, id=(string)in, ssrc=(string)five, "
             "packets-received=(double)3.5, jitter=(string)low, bytes-received=(int)-4, packets-lost=(string)x, "
             "kind=(int)1, remote-id=(uint)3, fir-count=(boolean)true;");
     },
     [](const RTCStatsReport& report) {
       const auto* in = report.GetAs<RTCInboundRtpStreamStats>("in");
       ASSERT_NE(in, nullptr);
       EXPECT_FALSE(in->ssrc.is_defined());
       EXPECT_FALSE(in->packets_received.is_defined());
       EXPECT_FALSE(in->jitter.is_defined());
       EXPECT_FALSE(in->bytes_received.is_defined());
       EXPECT_FALSE(in->packets_lost.is_defined());
       EXPECT_FALSE(in->kind.is_defined());
       EXPECT_FALSE(in->remote_id.is_defined());
       EXPECT_FALSE(in->fir_count.is_defined());
     }},
    {"AnyIntegerWidthAndSaturatingCounts",
     [](Reply& r) {
       r.add("out",
             "outbound-rtp, type=(GstWebRTCStatsType)outbound-rtp, id=(string)out, ssrc=(guint64)4294967295, "
             "bytes-sent=(int)10, packets-sent=(gint64)2, nack-count=(guint64)99999999999;");
       r.add("ri",
             "remote-inbound-rtp, type=(GstWebRTCStatsType)remote-inbound-rtp, id=(string)ri, ssrc=(uint)1, "
             "packets-lost=(gint64)-99999999999, round-trip-time=(double)-1, fraction-lost=(double)0.25;");
     },
     [](const RTCStatsReport& report) {
       const auto* out = report.GetAs<RTCOutboundRtpStreamStats>("out");
       ASSERT_NE(out, nullptr);
       EXPECT_EQ(*out->ssrc, 4294967295u);
       EXPECT_EQ(*out->bytes_sent, 10u);
       EXPECT_EQ(*out->packets_sent, 2u);
       EXPECT_EQ(*out->nack_count, std::numeric_limits<uint32_t>::max());
       const auto* remote = report.GetAs<RTCRemoteInboundRtpStreamStats>("ri");
       ASSERT_NE(remote, nullptr);
       EXPECT_EQ(*remote->packets_lost, std::numeric_limits<int32_t>::min());
       EXPECT_FALSE(remote->round_trip_time.is_defined());  // negative
       EXPECT_EQ(*remote->fraction_lost, 0.25);
     }},
    {"DanglingReferencesAreDropped",
     [](Reply& r) {
       r.add("out",
             "outbound-rtp, type=(GstWebRTCStatsType)outbound-rtp, id=(string)out, ssrc=(uint)1, "
             "codec-id=(string)codec-stats-src_0, transport-id=(string)gone, remote-id=(string)gone;");
       // webrtcbin's empty codec object is not kept.
       r.add("codec-stats-src_0", "codec, type=(GstWebRTCStatsType)codec, id=(string)codec-stats-src_0;");
       r.add("pair",
             "candidate-pair, type=(GstWebRTCStatsType)candidate-pair, id=(string)pair, "
             "local-candidate-id=(string)nowhere, remote-candidate-id=(string)nowhere;");
     },
     [](const RTCStatsReport& report) {
       const auto* out = report.GetAs<RTCOutboundRtpStreamStats>("out");
       ASSERT_NE(out, nullptr);
       EXPECT_FALSE(out->codec_id.is_defined());
       EXPECT_FALSE(out->transport_id.is_defined());
       EXPECT_FALSE(out->remote_id.is_defined());
       EXPECT_EQ(report.GetStatsOfType<RTCCodecStats>().size(), 0u);
       const auto* pair = report.GetAs<RTCIceCandidatePairStats>("pair");
       ASSERT_NE(pair, nullptr);
       EXPECT_FALSE(pair->local_candidate_id.is_defined());
     }},
    {"EnumAndStringStatesAndEmptyTexts",
     [](Reply& r) {
       r.add("dc",
             "data-channel, type=(GstWebRTCStatsType)data-channel, id=(string)dc, label=(string)chat, "
             "state=(GstWebRTCDataChannelState)open, messages-sent=(uint)3, data-channel-identifier=(int)1;");
       r.add("lc",
             "local-candidate, type=(GstWebRTCStatsType)local-candidate, id=(string)lc, address=(string)10.0.0.1, "
             "port=(uint)5000, url=(string)\"\", relay-protocol=(string)\"\", candidate-type=(string)host;");
     },
     [](const RTCStatsReport& report) {
       const auto* channel = report.GetAs<RTCDataChannelStats>("dc");
       ASSERT_NE(channel, nullptr);
       EXPECT_EQ(*channel->state, "open");
       EXPECT_EQ(*channel->messages_sent, 3u);
       EXPECT_EQ(*channel->data_channel_identifier, 1);
       const auto candidates = report.GetStatsOfType<RTCLocalIceCandidateStats>();
       ASSERT_EQ(candidates.size(), 1u);
       EXPECT_EQ(*candidates[0]->address, "10.0.0.1");
       EXPECT_FALSE(candidates[0]->url.is_defined());  // empty means none
       EXPECT_FALSE(candidates[0]->relay_protocol.is_defined());
     }},
    {"NonFiniteNumbers",
     [](Reply& r) {
       r.add("pair",
             "candidate-pair, type=(GstWebRTCStatsType)candidate-pair, id=(string)pair, "
             "current-round-trip-time=(double)inf, nominated=(string)yes, state=(string)succeeded;");
     },
     [](const RTCStatsReport& report) {
       const auto* pair = report.GetAs<RTCIceCandidatePairStats>("pair");
       ASSERT_NE(pair, nullptr);
       EXPECT_FALSE(pair->current_round_trip_time.is_defined());
       EXPECT_FALSE(pair->nominated.is_defined());
       EXPECT_EQ(*pair->state, "succeeded");
     }},
};

INSTANTIATE_TEST_SUITE_P(Replies, MalformedReplyTest, ::testing::ValuesIn(kMalformed),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WebrtcbinStatsTest, NoReplyGivesAnEmptyReportWithItsTimestamp) {
  const auto report = WebrtcbinStats::BuildReport(nullptr, kTime);
  EXPECT_EQ(report->size(), 0u);
  EXPECT_EQ(report->timestamp(), kTime);
}

// ---------------------------------------------------------------------------
// A bundled call as webrtcbin 1.22 reports it: every stream labelled
// "video" with one empty codec, candidates named the wrong way round, a
// candidate pair and a transport with ids only.

constexpr uint32_t kOutVideo = 2549693470;
constexpr uint32_t kOutAudio = 1475951693;
constexpr uint32_t kInVideo = 3521638910;

const char kLocalSdp[] =
    "v=0\r\no=- 1 0 IN IP4 0.0.0.0\r\ns=-\r\nt=0 0\r\na=group:BUNDLE video0 audio1 application2\r\n"
    "m=video 9 UDP/TLS/RTP/SAVPF 96\r\nc=IN IP4 0.0.0.0\r\na=mid:video0\r\na=sendrecv\r\n"
    "a=rtpmap:96 VP8/90000\r\na=ssrc:2549693470 msid:stream camera-track\r\n"
    "m=audio 0 UDP/TLS/RTP/SAVPF 111\r\nc=IN IP4 0.0.0.0\r\na=bundle-only\r\na=mid:audio1\r\na=sendrecv\r\n"
    "a=rtpmap:111 OPUS/48000/2\r\na=fmtp:111 sprop-stereo=0\r\na=ssrc:1475951693 msid:stream mic-track\r\n"
    "m=application 0 UDP/DTLS/SCTP webrtc-datachannel\r\na=bundle-only\r\na=mid:application2\r\n";
const char kRemoteSdp[] =
    "v=0\r\no=- 2 0 IN IP4 0.0.0.0\r\ns=-\r\nt=0 0\r\na=group:BUNDLE video0 audio1 application2\r\n"
    "m=video 9 UDP/TLS/RTP/SAVPF 96\r\nc=IN IP4 0.0.0.0\r\na=mid:video0\r\na=sendrecv\r\n"
    "a=rtpmap:96 VP8/90000\r\na=msid:far-stream far-camera\r\na=ssrc:3521638910 cname:far\r\n"
    "m=audio 9 UDP/TLS/RTP/SAVPF 111\r\nc=IN IP4 0.0.0.0\r\na=mid:audio1\r\na=recvonly\r\n"
    "a=rtpmap:111 OPUS/48000/2\r\na=fmtp:111 minptime=10\r\n"
    "m=application 9 UDP/DTLS/SCTP webrtc-datachannel\r\na=mid:application2\r\n";

void fillBundledCall(Reply& r) {
  const std::string transport = "transport-id=(string)transport-stats_webrtcdtlstransport0";
  r.add("codec-stats-src_0", "codec, type=(GstWebRTCStatsType)codec, id=(string)codec-stats-src_0;");
  r.add("codec-stats-sink_0",
        "codec, type=(GstWebRTCStatsType)codec, id=(string)codec-stats-sink_0, payload-type=(uint)96, "
        "clock-rate=(uint)90000, ssrc=(uint)2549693470, mime-type=(string)video/VP8, codec-type=(string)encode;");
  r.add("in-video",
        "inbound-rtp, type=(GstWebRTCStatsType)inbound-rtp, id=(string)rtp-inbound-stream-stats_3521638910, "
        "ssrc=(uint)3521638910, codec-id=(string)codec-stats-src_0, " +
            transport +
            ", kind=(string)video, packets-received=(guint64)94, packets-lost=(gint64)0, jitter=(double)0.0011, "
            "bytes-received=(guint64)28223, remote-id=(string)rtp-remote-outbound-stream-stats_3521638910, "
            "gst-rtpsource-stats=(structure)\"application/x-rtp-source-stats\\,\\ clock-rate\\=\\(int\\)90000\\;\";");
  r.add("remote-out-video",
        "remote-outbound-rtp, type=(GstWebRTCStatsType)remote-outbound-rtp, "
        "id=(string)rtp-remote-outbound-stream-stats_3521638910, ssrc=(uint)3521638910, " +
            transport +
            ", bytes-sent=(uint)9881, packets-sent=(uint)32, remote-timestamp=(double)4006548753.5, "
            "local-id=(string)rtp-inbound-stream-stats_3521638910;");
  r.add("out-video",
        "outbound-rtp, type=(GstWebRTCStatsType)outbound-rtp, id=(string)rtp-outbound-stream-stats_2549693470, "
        "ssrc=(uint)2549693470, codec-id=(string)codec-stats-src_0, " +
            transport + ", kind=(string)video, bytes-sent=(guint64)199969, packets-sent=(guint64)211, pli-count=(uint)2;");
  r.add("out-audio",
        "outbound-rtp, type=(GstWebRTCStatsType)outbound-rtp, id=(string)rtp-outbound-stream-stats_1475951693, "
        "ssrc=(uint)1475951693, codec-id=(string)codec-stats-src_0, " +
            transport +
            ", kind=(string)video, bytes-sent=(guint64)50231, packets-sent=(guint64)311, "
            "remote-id=(string)rtp-remote-inbound-stream-stats_1475951693;");
  r.add("remote-in-audio",
        "remote-inbound-rtp, type=(GstWebRTCStatsType)remote-inbound-rtp, "
        "id=(string)rtp-remote-inbound-stream-stats_1475951693, local-id=(string)rtp-outbound-stream-stats_1475951693, "
        "ssrc=(uint)1475951693, codec-id=(string)codec-stats-src_0, " +
            transport +
            ", kind=(string)video, packets-lost=(gint64)3, fraction-lost=(double)0.01, "
            "round-trip-time=(double)0.00128;");
  // Our candidate, typed as a remote one, and the other way round.
  r.add("ice-candidate-local_1_127.0.0.1_53792",
        "remote-candidate, type=(GstWebRTCStatsType)remote-candidate, id=(string)ice-candidate-local_1_127.0.0.1_53792, " +
            transport +
            ", address=(string)127.0.0.1, port=(uint)53792, candidate-type=(string)host, priority=(uint)2015364095, "
            "protocol=(string)udp, url=(string)\"\";");
  r.add("ice-candidate-remote_1_127.0.0.1_35238",
        "local-candidate, type=(GstWebRTCStatsType)local-candidate, id=(string)ice-candidate-remote_1_127.0.0.1_35238, " +
            transport +
            ", address=(string)127.0.0.1, port=(uint)35238, candidate-type=(string)host, priority=(uint)2015364095, "
            "protocol=(string)udp;");
  r.add("ice-candidate-pair_webrtcnicetransport0",
        "candidate-pair, type=(GstWebRTCStatsType)candidate-pair, id=(string)ice-candidate-pair_webrtcnicetransport0, "
        "local-candidate-id=(string)ice-candidate-local_1_127.0.0.1_53792, "
        "remote-candidate-id=(string)ice-candidate-remote_1_127.0.0.1_35238;");
  r.add("transport-stats_webrtcdtlstransport0",
        "transport, type=(GstWebRTCStatsType)transport, id=(string)transport-stats_webrtcdtlstransport0, "
        "selected-candidate-pair-id=(string)ice-candidate-pair_webrtcnicetransport0;");
  r.add("peer-connection-stats",
        "peer-connection, type=(GstWebRTCStatsType)peer-connection, id=(string)peer-connection-stats, "
        "data-channels-opened=(uint)0, data-channels-closed=(uint)0;");
}

StatsSources bundledSources() {
  StatsSources sources;
  sources.localDescription = kLocalSdp;
  sources.remoteDescription = kRemoteSdp;
  return sources;
}

TEST(WebrtcbinStatsTest, BundledStreamsAreToldApartBySsrcThroughTheDescriptions) {
  Reply reply;
  fillBundledCall(reply);
  const auto report = WebrtcbinStats::BuildReport(reply.get(), kTime, bundledSources());
  ExpectReferencesResolve(*report);

  struct Expected {
    const char* id;
    const char* kind;
    const char* mid;
    const char* mime;
    const char* track;
  };
  const Expected expected[] = {
      {"rtp-outbound-stream-stats_2549693470", "video", "video0", "video/VP8", "camera-track"},
      {"rtp-outbound-stream-stats_1475951693", "audio", "audio1", "audio/opus", "mic-track"},
      {"rtp-inbound-stream-stats_3521638910", "video", "video0", "video/VP8", "far-camera"},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.id);
    const auto* stream = dynamic_cast<const RTCRtpStreamStats*>(report->Get(e.id));
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->kind.value_or(""), e.kind);
    EXPECT_EQ(stream->media_type.value_or(""), e.kind);
    const auto* codec = report->GetAs<RTCCodecStats>(stream->codec_id.value_or(""));
    ASSERT_NE(codec, nullptr);
    EXPECT_EQ(codec->mime_type.value_or(""), e.mime);
    EXPECT_EQ(codec->transport_id.value_or(""), "transport-stats_webrtcdtlstransport0");
    const auto* track = report->GetAs<RTCMediaStreamTrackStats>(stream->track_id.value_or(""));
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->track_identifier.value_or(""), e.track);
    EXPECT_EQ(track->kind.value_or(""), e.kind);
    if (const auto* in = stream->as<RTCInboundRtpStreamStats>()) {
      EXPECT_EQ(in->mid.value_or(""), e.mid);
      EXPECT_EQ(in->track_identifier.value_or(""), e.track);
      EXPECT_EQ(*track->remote_source, true);
    } else {
      const auto& out = stream->cast_to<RTCOutboundRtpStreamStats>();
      EXPECT_EQ(out.mid.value_or(""), e.mid);
      EXPECT_EQ(*track->remote_source, false);
      const auto* source = report->GetAs<RTCMediaSourceStats>(out.media_source_id.value_or(""));
      ASSERT_NE(source, nullptr);
      EXPECT_EQ(source->kind.value_or(""), e.kind);
      EXPECT_EQ(source->track_identifier.value_or(""), e.track);
    }
  }
  // The audio codec as negotiated: the receiver's parameters.
  const auto* audio = report->GetAs<RTCOutboundRtpStreamStats>("rtp-outbound-stream-stats_1475951693");
  const auto* opus = report->GetAs<RTCCodecStats>(*audio->codec_id);
  EXPECT_EQ(*opus->payload_type, 111u);
  EXPECT_EQ(*opus->clock_rate, 48000u);
  EXPECT_EQ(*opus->channels, 2u);
  EXPECT_EQ(*opus->sdp_fmtp_line, "minptime=10");

  // What the far end reports follows its stream.
  const auto* remoteIn = report->GetAs<RTCRemoteInboundRtpStreamStats>("rtp-remote-inbound-stream-stats_1475951693");
  ASSERT_NE(remoteIn, nullptr);
  EXPECT_EQ(remoteIn->kind.value_or(""), "audio");
  EXPECT_EQ(remoteIn->local_id.value_or(""), audio->id());
  EXPECT_EQ(remoteIn->codec_id, audio->codec_id);
  EXPECT_EQ(*remoteIn->packets_lost, 3);
  EXPECT_EQ(audio->remote_id.value_or(""), remoteIn->id());
  const auto* remoteOut =
      report->GetAs<RTCRemoteOutboundRtpStreamStats>("rtp-remote-outbound-stream-stats_3521638910");
  ASSERT_NE(remoteOut, nullptr);
  EXPECT_EQ(remoteOut->kind.value_or(""), "video");
  // NTP seconds turned into milliseconds of the Unix epoch.
  EXPECT_DOUBLE_EQ(*remoteOut->remote_timestamp, (4006548753.5 - 2208988800.0) * 1000.0);

  // webrtcbin's empty codec and its sender codec are replaced by ours.
  EXPECT_EQ(report->Get("codec-stats-src_0"), nullptr);
  EXPECT_EQ(report->GetStatsOfType<RTCCodecStats>().size(), 3u);
}

// rtpbin also lists SSRCs that have only sent RTCP (a receiver-report SSRC
// sent before the first media packet, which happens under load): webrtcbin
// gives them a stream object with no packets. One that no description
// announces and no media counter knows is no stream; everything else stays.
struct RtcpOnlyCase {
  const char* name;
  bool inbound;
  uint32_t ssrc;
  uint64_t packets;
  bool counted;  // the media side counts the SSRC
  bool kept;
};

constexpr uint32_t kUnannounced = 4242424242;

const RtcpOnlyCase kRtcpOnly[] = {
    {"UnannouncedInboundWithoutPackets", true, kUnannounced, 0, false, false},
    {"UnannouncedOutboundWithoutPackets", false, kUnannounced, 0, false, false},
    {"UnannouncedInboundCarryingMedia", true, kUnannounced, 5, false, true},
    {"AnnouncedInboundBeforeItsFirstPacket", true, kInVideo, 0, false, true},
    {"AnnouncedOutboundBeforeItsFirstPacket", false, kOutVideo, 0, false, true},
    {"UnannouncedInboundTheMediaSideCounts", true, kUnannounced, 0, true, true},
};

class RtcpOnlySourceTest : public ::testing::TestWithParam<RtcpOnlyCase> {};

TEST_P(RtcpOnlySourceTest, IsAStreamOnlyWhenAnnouncedCountedOrCarryingMedia) {
  const RtcpOnlyCase& c = GetParam();
  Reply reply;
  fillBundledCall(reply);
  const std::string ssrc = std::to_string(c.ssrc);
  const std::string transport = "transport-id=(string)transport-stats_webrtcdtlstransport0";
  const std::string source =
      "gst-rtpsource-stats=(structure)\"application/x-rtp-source-stats\\,\\ is-sender\\=\\(boolean\\)false\\,\\ "
      "clock-rate\\=\\(int\\)-1\\;\"";
  const std::string inId = "rtp-inbound-stream-stats_" + ssrc;
  const std::string outId = "rtp-outbound-stream-stats_" + ssrc;
  const std::string remoteOutId = "rtp-remote-outbound-stream-stats_" + ssrc;
  const std::string remoteInId = "rtp-remote-inbound-stream-stats_" + ssrc;
  // Field names of fillBundledCall's own objects replace them.
  if (c.inbound) {
    reply.add(c.ssrc == kInVideo ? "in-video" : "in-extra",
              "inbound-rtp, type=(GstWebRTCStatsType)inbound-rtp, id=(string)" + inId + ", ssrc=(uint)" + ssrc +
                  ", codec-id=(string)codec-stats-src_0, " + transport +
                  ", kind=(string)video, packets-received=(guint64)" + std::to_string(c.packets) +
                  ", bytes-received=(guint64)" + std::to_string(c.packets * 100) + ", remote-id=(string)" +
                  remoteOutId + ", " + source + ";");
    reply.add(c.ssrc == kInVideo ? "remote-out-video" : "remote-out-extra",
              "remote-outbound-rtp, type=(GstWebRTCStatsType)remote-outbound-rtp, id=(string)" + remoteOutId +
                  ", ssrc=(uint)" + ssrc + ", " + transport + ", remote-timestamp=(double)0, local-id=(string)" +
                  inId + ";");
  } else {
    reply.add(c.ssrc == kOutVideo ? "out-video" : "out-extra",
              "outbound-rtp, type=(GstWebRTCStatsType)outbound-rtp, id=(string)" + outId + ", ssrc=(uint)" + ssrc +
                  ", codec-id=(string)codec-stats-src_0, " + transport +
                  ", kind=(string)video, packets-sent=(guint64)" + std::to_string(c.packets) +
                  ", bytes-sent=(guint64)0, remote-id=(string)" + remoteInId + ", " + source + ";");
    reply.add("remote-in-extra",
              "remote-inbound-rtp, type=(GstWebRTCStatsType)remote-inbound-rtp, id=(string)" + remoteInId +
                  ", local-id=(string)" + outId + ", ssrc=(uint)" + ssrc +
                  ", codec-id=(string)codec-stats-src_0, " + transport +
                  ", kind=(string)video, packets-lost=(gint64)0, round-trip-time=(double)0.001;");
  }
  StatsSources sources = bundledSources();
  if (c.counted) {
    webrtc_engine::MediaStreamCounters counted;
    counted.ssrc = c.ssrc;
    counted.kind = "video";
    counted.outbound = !c.inbound;
    counted.mid = "video0";
    sources.media.push_back(counted);
  }
  const auto report = WebrtcbinStats::BuildReport(reply.get(), kTime, sources);
  ExpectReferencesResolve(*report);

  const char* streamId = c.inbound ? inId.c_str() : outId.c_str();
  const char* remoteId = c.inbound ? remoteOutId.c_str() : remoteInId.c_str();
  EXPECT_EQ(report->Get(streamId) != nullptr, c.kept);
  EXPECT_EQ(report->Get(remoteId) != nullptr, c.kept);
  // The streams of the call are all there, each once.
  size_t videoIn = 0;
  for (const auto* in : report->GetStatsOfType<RTCInboundRtpStreamStats>()) {
    if (in->kind.value_or("") == "video") ++videoIn;
  }
  EXPECT_EQ(videoIn, c.inbound && c.kept && c.ssrc != kInVideo ? 2u : 1u);
  EXPECT_NE(report->Get("rtp-outbound-stream-stats_" + std::to_string(kOutVideo)), nullptr);
  EXPECT_NE(report->Get("rtp-outbound-stream-stats_" + std::to_string(kOutAudio)), nullptr);
  EXPECT_NE(report->Get("rtp-inbound-stream-stats_" + std::to_string(kInVideo)), nullptr);
  EXPECT_NE(report->Get("rtp-remote-inbound-stream-stats_" + std::to_string(kOutAudio)), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Sources, RtcpOnlySourceTest, ::testing::ValuesIn(kRtcpOnly),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WebrtcbinStatsTest, CandidatesAreNamedByWhatTheyAreAndThePairTakesRtcpRoundTrips) {
  Reply reply;
  fillBundledCall(reply);
  const auto report = WebrtcbinStats::BuildReport(reply.get(), kTime, bundledSources());
  ExpectReferencesResolve(*report);
  const auto* transport = report->GetAs<RTCTransportStats>("transport-stats_webrtcdtlstransport0");
  ASSERT_NE(transport, nullptr);
  const auto* pair = report->GetAs<RTCIceCandidatePairStats>(transport->selected_candidate_pair_id.value_or(""));
  ASSERT_NE(pair, nullptr);
  const auto* local = report->GetAs<RTCLocalIceCandidateStats>(pair->local_candidate_id.value_or(""));
  const auto* remote = report->GetAs<RTCRemoteIceCandidateStats>(pair->remote_candidate_id.value_or(""));
  ASSERT_NE(local, nullptr);
  ASSERT_NE(remote, nullptr);
  EXPECT_EQ(*local->port, 53792);
  EXPECT_EQ(*remote->port, 35238);
  EXPECT_EQ(report->GetStatsOfType<RTCLocalIceCandidateStats>().size(), 1u);
  EXPECT_EQ(report->GetStatsOfType<RTCRemoteIceCandidateStats>().size(), 1u);
  EXPECT_EQ(pair->transport_id.value_or(""), transport->id());
  EXPECT_DOUBLE_EQ(pair->current_round_trip_time.value_or(-1), 0.00128);
}

TEST(WebrtcbinStatsTest, LibniceDescribesTheIceSideWhereWebrtcbinSaysLittle) {
  Reply reply;
  fillBundledCall(reply);
  StatsSources sources = bundledSources();
  StatsSources::Transport transport;
  transport.dtlsName = "webrtcdtlstransport0";
  transport.iceName = "webrtcnicetransport0";
  transport.dtlsState = "connected";
  transport.iceState = "completed";
  transport.iceRole = "controlling";
  StatsSources::Candidate local{"127.0.0.1", 53792, "udp", "host", 2015364095, "1", "", 0, ""};
  StatsSources::Candidate remote{"127.0.0.1", 35238, "udp", "host", 2015364095, "1", "", 0, ""};
  StatsSources::Candidate unused{"192.0.2.7", 4000, "udp", "srflx", 1677724415, "2", "10.0.0.2", 4000, ""};
  transport.localCandidates = {local, unused};
  transport.remoteCandidates = {remote};
  transport.selectedLocal = local;
  transport.selectedRemote = remote;
  transport.pairState = "succeeded";
  transport.pairPriority = 42;
  transport.bytesSent = 1000;
  transport.bytesReceived = 2000;
  transport.packetsSent = 10;
  transport.packetsReceived = 20;
  sources.transports = {transport};
  const auto report = WebrtcbinStats::BuildReport(reply.get(), kTime, sources);
  ExpectReferencesResolve(*report);

  EXPECT_EQ(report->GetStatsOfType<RTCLocalIceCandidateStats>().size(), 2u);
  EXPECT_EQ(report->GetStatsOfType<RTCRemoteIceCandidateStats>().size(), 1u);
  ASSERT_EQ(report->GetStatsOfType<RTCIceCandidatePairStats>().size(), 1u);
  const auto* pair = report->GetStatsOfType<RTCIceCandidatePairStats>()[0];
  EXPECT_EQ(pair->id(), "ice-candidate-pair_webrtcnicetransport0");
  EXPECT_EQ(*pair->state, "succeeded");
  EXPECT_EQ(*pair->nominated, true);
  EXPECT_EQ(*pair->priority, 42u);
  EXPECT_EQ(*pair->bytes_sent, 1000u);
  EXPECT_EQ(*pair->packets_received, 20u);
  EXPECT_DOUBLE_EQ(*pair->current_round_trip_time, 0.00128);
  EXPECT_EQ(*report->GetAs<RTCLocalIceCandidateStats>(*pair->local_candidate_id)->port, 53792);
  const auto* t = report->GetAs<RTCTransportStats>("transport-stats_webrtcdtlstransport0");
  EXPECT_EQ(*t->dtls_state, "connected");
  EXPECT_EQ(*t->ice_role, "controlling");
  EXPECT_EQ(*t->bytes_received, 2000u);
  for (const auto* candidate : report->GetStatsOfType<RTCLocalIceCandidateStats>()) {
    if (*candidate->candidate_type == "srflx") {
      EXPECT_EQ(*candidate->related_address, "10.0.0.2");
      EXPECT_EQ(*candidate->related_port, 4000);
    }
  }
}

TEST(WebrtcbinStatsTest, MediaCountersFillFramesAndAddStreamsWebrtcbinDoesNotListYet) {
  Reply reply;
  fillBundledCall(reply);
  StatsSources sources = bundledSources();
  webrtc_engine::MediaStreamCounters sent;
  sent.ssrc = kOutVideo;
  sent.kind = "video";
  sent.outbound = true;
  sent.trackId = "camera-track";
  sent.mid = "video0";
  sent.codecMimeType = "video/VP8";
  sent.payloadType = 96;
  sent.framesEncoded = 300;
  sent.keyFramesEncoded = 3;
  sent.frameWidth = 640;
  sent.frameHeight = 480;
  sent.framesPerSecond = 30;
  sent.encoderImplementation = "libvpx";
  sent.pliCount = 1;  // webrtcbin saw 2
  sent.firCount = 4;
  webrtc_engine::MediaStreamCounters received;
  received.ssrc = 777;
  received.kind = "audio";
  received.outbound = false;
  received.trackId = "far-mic";
  received.mid = "audio1";
  received.codecMimeType = "audio/opus";
  received.payloadType = 111;
  received.decoderImplementation = "libopus";
  received.bytes = 5000;
  received.packets = 50;
  sources.media = {sent, received};
  const auto report = WebrtcbinStats::BuildReport(reply.get(), kTime, sources);
  ExpectReferencesResolve(*report);

  const auto* out = report->GetAs<RTCOutboundRtpStreamStats>("rtp-outbound-stream-stats_2549693470");
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(*out->frames_encoded, 300u);
  EXPECT_EQ(*out->key_frames_encoded, 3u);
  EXPECT_EQ(*out->frame_width, 640u);
  EXPECT_EQ(*out->frame_height, 480u);
  EXPECT_EQ(*out->frames_per_second, 30.0);
  EXPECT_EQ(*out->encoder_implementation, "libvpx");
  EXPECT_EQ(*out->pli_count, 2u);
  EXPECT_EQ(*out->fir_count, 4u);
  EXPECT_EQ(*out->bytes_sent, 199969u);  // webrtcbin's count stays
  const auto* source = report->GetAs<RTCVideoSourceStats>(*out->media_source_id);
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(*source->width, 640u);

  const auto* in = report->GetAs<RTCInboundRtpStreamStats>("rtp-inbound-stream-stats_777");
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(*in->kind, "audio");
  EXPECT_EQ(*in->mid, "audio1");
  EXPECT_EQ(*in->track_identifier, "far-mic");
  EXPECT_EQ(*in->bytes_received, 5000u);
  EXPECT_EQ(*in->packets_received, 50u);
  EXPECT_EQ(*in->decoder_implementation, "libopus");
  EXPECT_EQ(in->transport_id.value_or(""), "transport-stats_webrtcdtlstransport0");
  EXPECT_EQ(report->GetAs<RTCCodecStats>(*in->codec_id)->mime_type.value_or(""), "audio/opus");
}

TEST(WebrtcbinStatsTest, WithoutDescriptionsTheClockRateStillGivesTheKind) {
  Reply reply;
  fillBundledCall(reply);
  const auto report = WebrtcbinStats::BuildReport(reply.get(), kTime);
  ExpectReferencesResolve(*report);
  const auto* in = report->GetAs<RTCInboundRtpStreamStats>("rtp-inbound-stream-stats_3521638910");
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(*in->kind, "video");
  // The sender's codec object from webrtcbin still names the video codec.
  const auto* out = report->GetAs<RTCOutboundRtpStreamStats>("rtp-outbound-stream-stats_2549693470");
  ASSERT_NE(out, nullptr);
  ASSERT_TRUE(out->codec_id.is_defined());
  EXPECT_EQ(report->GetAs<RTCCodecStats>(*out->codec_id)->mime_type.value_or(""), "video/VP8");
}

TEST(WebrtcbinStatsTest, OurDataChannelCountersReplaceWebrtcbins) {
  Reply reply;
  fillBundledCall(reply);
  reply.add("dc", "data-channel, type=(GstWebRTCStatsType)data-channel, id=(string)dc, label=(string)theirs;");
  StatsSources sources;
  sources.dataChannels = std::vector<StatsSources::DataChannel>{
      {"chat", "", 1, "open", true, 7, 70, 1, 4},
      {"gone", "proto", 3, "closed", true, 0, 0, 0, 0},
      {"never", "", -1, "closed", false, 0, 0, 0, 0},
  };
  const auto report = WebrtcbinStats::BuildReport(reply.get(), kTime, sources);
  const auto channels = report->GetStatsOfType<RTCDataChannelStats>();
  ASSERT_EQ(channels.size(), 3u);
  EXPECT_EQ(*channels[0]->label, "chat");
  EXPECT_EQ(*channels[0]->messages_sent, 7u);
  EXPECT_EQ(*channels[0]->bytes_received, 4u);
  EXPECT_FALSE(channels[2]->data_channel_identifier.is_defined());
  const auto pcs = report->GetStatsOfType<RTCPeerConnectionStats>();
  ASSERT_EQ(pcs.size(), 1u);
  EXPECT_EQ(pcs[0]->id(), "peer-connection-stats");
  EXPECT_EQ(*pcs[0]->data_channels_opened, 2u);
  EXPECT_EQ(*pcs[0]->data_channels_closed, 1u);
}

struct MediaWithCounters {
  std::vector<webrtc_engine::MediaStreamCounters> streamCounters() {
    webrtc_engine::MediaStreamCounters counters;
    counters.ssrc = 5;
    return {counters};
  }
};
struct MediaWithoutCounters {};

TEST(WebrtcbinStatsTest, MediaCountersAreTakenWhenTheMediaSideOffersThem) {
  MediaWithCounters with;
  MediaWithoutCounters without;
  ASSERT_EQ(WebrtcbinStats::MediaCountersOf(with).size(), 1u);
  EXPECT_EQ(WebrtcbinStats::MediaCountersOf(with)[0].ssrc, 5u);
  EXPECT_TRUE(WebrtcbinStats::MediaCountersOf(without).empty());
}

}  // namespace
}  // namespace webrtc::test
