// The receive path on its own: RTP made by a payloader in a pipeline of the
// test's, depayloaded by a receive chain into our decoder and a remote
// source's sink. Checks that each frame carries the SSRC and CSRCs of its
// packets, and that damaged frames cost a key-frame request but nothing that
// follows them.

#include <gst/app/gstappsrc.h>
#include <gst/gst.h>
#include <gst/rtp/gstrtpbuffer.h>
#include <gst/rtp/gstrtpmeta.h>
#include <gst/video/video.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "api/video/i420_buffer.h"
#include "api/video_codecs/builtin_video_decoder_factory.h"
#include "api/video_codecs/builtin_video_encoder_factory.h"
#include "api/video_codecs/video_codec.h"
#include "gst/gst_runtime.h"
#include "media/receive_chain.h"
#include "media/rtp_codecs.h"
#include "media/video_receive_stream.h"
#include "media_test_support.h"

namespace webrtc::test {
namespace {

using webrtc_engine::ReceiveChain;
using webrtc_engine::RtpCodec;
using webrtc_engine::VideoReceiveStream;

constexpr uint32_t kSsrc = 0x1234567;
const std::vector<uint32_t> kCsrcs = {7, 42};

// VP8 frames from our encoder: a key frame, then deltas.
std::vector<std::vector<uint8_t>> encodeVp8(int count) {
  struct Collector : EncodedImageCallback {
    Result OnEncodedImage(const EncodedImage& image, const CodecSpecificInfo*) override {
      frames.emplace_back(image.data(), image.data() + image.size());
      return Result(Result::OK);
    }
    std::vector<std::vector<uint8_t>> frames;
  } collector;
  std::unique_ptr<VideoEncoder> encoder = CreateBuiltinVideoEncoderFactory()->CreateVideoEncoder(SdpVideoFormat("VP8"));
  VideoCodec codec;
  codec.codecType = kVideoCodecVP8;
  codec.width = 160;
  codec.height = 120;
  codec.startBitrate = 300;
  codec.maxBitrate = 1000;
  codec.maxFramerate = 30;
  codec.qpMax = 56;
  EXPECT_EQ(encoder->InitEncode(&codec, VideoEncoder::Settings(VideoEncoder::Capabilities(false), 1, 1200)),
            WEBRTC_VIDEO_CODEC_OK);
  encoder->RegisterEncodeCompleteCallback(&collector);
  VideoBitrateAllocation allocation;
  allocation.SetBitrate(0, 0, 300'000);
  encoder->SetRates(VideoEncoder::RateControlParameters(allocation, 30));
  for (int n = 0; n < count; ++n) {
    rtc::scoped_refptr<I420Buffer> buffer = I420Buffer::Create(160, 120);
    I420Buffer::SetBlack(buffer.get());
    for (int i = 0; i < 160 * 120; ++i) buffer->MutableDataY()[i] = static_cast<uint8_t>(i + n * 8);
    const std::vector<VideoFrameType> types{n == 0 ? VideoFrameType::kVideoFrameKey : VideoFrameType::kVideoFrameDelta};
    encoder->Encode(VideoFrame::Builder().set_video_frame_buffer(buffer).set_timestamp_rtp(n * 3000).build(), &types);
  }
  encoder->Release();
  EXPECT_EQ(collector.frames.size(), static_cast<size_t>(count));
  return collector.frames;
}

// Damages the next frame on the wire, as a broken sender or a middlebox
// would: the VP8 bytes after the payload descriptor of the frame's first
// packet are overwritten.
struct Damager {
  enum Mode { kNone, kPartitionSize, kNoise };
  std::atomic<int> armed{kNone};

  // The length of the VP8 payload descriptor at the start of `payload`.
  static size_t descriptorLength(const uint8_t* payload, size_t size) {
    size_t length = 1;
    if (size < 1 || (payload[0] & 0x80) == 0) return length;
    const uint8_t extension = payload[1];
    length = 2;
    if ((extension & 0x80) != 0) length += (size > length && (payload[length] & 0x80) != 0) ? 2 : 1;
    if ((extension & 0x40) != 0) ++length;
    if ((extension & 0x30) != 0) ++length;
    return length;
  }

  void damage(GstBuffer* buffer) {
    GstRTPBuffer rtp = GST_RTP_BUFFER_INIT;
    if (!gst_rtp_buffer_map(buffer, GST_MAP_READWRITE, &rtp)) return;
    auto* payload = static_cast<uint8_t*>(gst_rtp_buffer_get_payload(&rtp));
    const size_t size = gst_rtp_buffer_get_payload_len(&rtp);
    const bool frameStart = size > 0 && (payload[0] & 0x10) != 0 && (payload[0] & 0x07) == 0;
    const size_t offset = descriptorLength(payload, size);
    const int mode = frameStart ? armed.exchange(kNone) : kNone;
    if (mode != kNone && size > offset + 3) {
      // A delta frame whose first partition claims more bytes than there are.
      payload[offset] = 0xFF;
      payload[offset + 1] = 0xFF;
      payload[offset + 2] = 0xFF;
      if (mode == kNoise) {
        for (size_t i = offset + 3; i < size; ++i) payload[i] = static_cast<uint8_t>(i * 7919 ^ (i >> 2));
      }
    }
    gst_rtp_buffer_unmap(&rtp);
  }
};

GstPadProbeReturn damageRtp(GstPad*, GstPadProbeInfo* info, gpointer data) {
  auto* damager = static_cast<Damager*>(data);
  if (damager->armed == Damager::kNone) return GST_PAD_PROBE_OK;
  if ((info->type & GST_PAD_PROBE_TYPE_BUFFER) != 0) {
    GstBuffer* buffer = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    damager->damage(buffer);
  } else if ((info->type & GST_PAD_PROBE_TYPE_BUFFER_LIST) != 0) {
    GstBufferList* list = gst_buffer_list_make_writable(GST_PAD_PROBE_INFO_BUFFER_LIST(info));
    GST_PAD_PROBE_INFO_DATA(info) = list;
    for (guint i = 0; i < gst_buffer_list_length(list); ++i) damager->damage(gst_buffer_list_get_writable(list, i));
  }
  return GST_PAD_PROBE_OK;
}

GstPadProbeReturn countKeyFrameRequests(GstPad*, GstPadProbeInfo* info, gpointer data) {
  if (gst_video_event_is_force_key_unit(GST_PAD_PROBE_INFO_EVENT(info))) ++*static_cast<std::atomic<int>*>(data);
  return GST_PAD_PROBE_OK;
}

// appsrc ! rtpvp8pay, the payloader's output going into a receive chain.
class ReceivePath : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(gst::GstRuntime::EnsureInitialized(), "");
    m_pipeline = gst_pipeline_new(nullptr);
    m_appsrc = gst_element_factory_make("appsrc", nullptr);
    GstElement* payloader = gst_element_factory_make("rtpvp8pay", nullptr);
    ASSERT_NE(payloader, nullptr);
    GstCaps* caps = gst_caps_from_string("video/x-vp8");
    g_object_set(m_appsrc, "caps", caps, "format", GST_FORMAT_TIME, "is-live", TRUE, "do-timestamp", TRUE, nullptr);
    gst_caps_unref(caps);
    // Writes the CSRCs of each frame's source meta into its packets.
    g_object_set(payloader, "pt", 96u, "ssrc", kSsrc, "source-info", TRUE, nullptr);
    gst_bin_add_many(GST_BIN(m_pipeline), m_appsrc, payloader, nullptr);
    ASSERT_TRUE(gst_element_link(m_appsrc, payloader));
    GstPad* appsrcPad = gst_element_get_static_pad(m_appsrc, "src");
    gst_pad_add_probe(appsrcPad, GST_PAD_PROBE_TYPE_EVENT_UPSTREAM, &countKeyFrameRequests, &m_keyFrameRequests,
                      nullptr);
    gst_object_unref(appsrcPad);

    m_decoders = CreateBuiltinVideoDecoderFactory();
    m_stream = std::make_shared<VideoReceiveStream>("0", m_decoders.get());
    m_stream->source()->AddOrUpdateSink(&m_sink, rtc::VideoSinkWants());
    RtpCodec codec;
    codec.kind = cricket::MEDIA_TYPE_VIDEO;
    codec.name = "VP8";
    codec.payloadType = 96;
    codec.clockRate = 90000;
    GstPad* rtp = gst_element_get_static_pad(payloader, "src");
    gst_pad_add_probe(rtp, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST), &damageRtp,
                      &m_damager, nullptr);
    std::string error;
    m_chain = ReceiveChain::Create(m_pipeline, rtp, codec, m_stream, &error);
    gst_object_unref(rtp);
    ASSERT_NE(m_chain, nullptr) << error;
    ASSERT_NE(gst_element_set_state(m_pipeline, GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);
  }

  void TearDown() override {
    if (m_pipeline != nullptr) gst_element_set_state(m_pipeline, GST_STATE_NULL);
    if (m_stream) {
      m_stream->source()->RemoveSink(&m_sink);
      m_stream->close();
    }
    m_chain.reset();
    if (m_pipeline != nullptr) gst_object_unref(m_pipeline);
    gst::GstRuntime::ReleaseIdleThreads();
  }

  void push(const std::vector<uint8_t>& bytes) {
    GstBuffer* buffer = gst_buffer_new_memdup(bytes.data(), bytes.size());
    gst_buffer_add_rtp_source_meta(buffer, nullptr, kCsrcs.data(), static_cast<guint>(kCsrcs.size()));
    ASSERT_EQ(gst_app_src_push_buffer(GST_APP_SRC(m_appsrc), buffer), GST_FLOW_OK);
  }

  GstElement* m_pipeline = nullptr;
  GstElement* m_appsrc = nullptr;
  std::atomic<int> m_keyFrameRequests{0};
  Damager m_damager;
  std::unique_ptr<VideoDecoderFactory> m_decoders;
  std::shared_ptr<VideoReceiveStream> m_stream;
  std::unique_ptr<ReceiveChain> m_chain;
  FrameSink m_sink;
};

TEST_F(ReceivePath, FramesCarryTheSsrcAndCsrcsOfTheirPackets) {
  const auto frames = encodeVp8(5);
  for (const auto& frame : frames) push(frame);
  ASSERT_TRUE(WaitUntil([&] { return m_sink.frames() == 5; })) << m_sink.frames();
  EXPECT_EQ(m_sink.width(), 160);
  EXPECT_EQ(m_sink.height(), 120);
  const RtpPacketInfos packets = m_sink.lastPackets();
  ASSERT_FALSE(packets.empty());
  for (const RtpPacketInfo& packet : packets) {
    EXPECT_EQ(packet.ssrc(), kSsrc);
    EXPECT_EQ(packet.csrcs(), kCsrcs);
    EXPECT_EQ(packet.rtp_timestamp(), packets[0].rtp_timestamp());
  }
  const webrtc_engine::MediaStreamCounters counters = m_stream->counters();
  EXPECT_EQ(counters.ssrc, kSsrc);
  EXPECT_EQ(counters.kind, "video");
  EXPECT_EQ(counters.codecMimeType, "video/VP8");
  EXPECT_EQ(counters.framesDecoded, 5u);
  EXPECT_EQ(counters.keyFramesDecoded, 1u);
  EXPECT_GE(counters.packets, 5u);
  EXPECT_FALSE(counters.outbound);
}

TEST_F(ReceivePath, DamagedFramesAskForAKeyFrameAndLoseNothingAfter) {
  const auto frames = encodeVp8(4);
  push(frames[0]);
  push(frames[1]);
  ASSERT_TRUE(WaitUntil([&] { return m_sink.frames() == 2; }));

  struct Damage {
    const char* what;
    Damager::Mode mode;
  };
  const Damage damages[] = {{"first partition larger than the frame", Damager::kPartitionSize},
                            {"noise after the frame tag", Damager::kNoise}};
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.what);
    // Requests are limited in rate, so the damage comes again until one
    // goes out; a delta after it cannot be used either.
    const int requests = m_keyFrameRequests;
    EXPECT_TRUE(WaitUntil([&] {
      m_damager.armed = damage.mode;
      push(frames[3]);
      return m_keyFrameRequests > requests;
    })) << "no key-frame request";
    // The next key frame and what follows it decode again.
    const int decoded = m_sink.frames();
    push(frames[0]);
    push(frames[1]);
    EXPECT_TRUE(WaitUntil([&] { return m_sink.frames() >= decoded + 2; })) << "nothing decoded after the damage";
  }
  EXPECT_EQ(m_sink.width(), 160);
}

}  // namespace
}  // namespace webrtc::test
