// Two peer connections with audio and video in one process over 127.0.0.1:
// our encoders into webrtcbin and out of it into our decoders and the remote
// tracks' sinks, both ways and per video codec; key-frame requests, the
// encoding parameters steering the encoder, disabled tracks, renegotiation
// and closing with no thread left behind.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "api/make_ref_counted.h"
#include "media/rtp_sender.h"
#include "media/rtp_transceiver.h"
#include "media/send_chain.h"
#include "media_test_support.h"

namespace webrtc::test {
namespace {

using ::testing::ElementsAre;

// A sink attached to a remote track for the life of the object.
template <class Sink>
class Attached {
public:
  Attached(rtc::scoped_refptr<MediaStreamTrackInterface> track) : m_track(std::move(track)) {
    if (!m_track) return;
    if (m_track->kind() == MediaStreamTrackInterface::kVideoKind) {
      if constexpr (std::is_base_of_v<rtc::VideoSinkInterface<VideoFrame>, Sink>) {
        static_cast<VideoTrackInterface*>(m_track.get())->AddOrUpdateSink(&sink, rtc::VideoSinkWants());
      }
    } else if constexpr (std::is_base_of_v<AudioTrackSinkInterface, Sink>) {
      static_cast<AudioTrackInterface*>(m_track.get())->AddSink(&sink);
    }
  }
  ~Attached() {
    if (!m_track) return;
    if constexpr (std::is_base_of_v<rtc::VideoSinkInterface<VideoFrame>, Sink>) {
      static_cast<VideoTrackInterface*>(m_track.get())->RemoveSink(&sink);
    } else {
      static_cast<AudioTrackInterface*>(m_track.get())->RemoveSink(&sink);
    }
  }
  Attached(const Attached&) = delete;
  Attached& operator=(const Attached&) = delete;

  Sink sink;

private:
  const rtc::scoped_refptr<MediaStreamTrackInterface> m_track;
};

// The receiver of the far side's first track of `kind`, once announced.
rtc::scoped_refptr<RtpReceiverInterface> waitReceiver(MediaPeer& peer, cricket::MediaType kind) {
  rtc::scoped_refptr<RtpReceiverInterface> receiver;
  WaitUntil([&] {
    receiver = peer.media->receiverOf(kind);
    return receiver != nullptr;
  });
  EXPECT_NE(receiver, nullptr) << "no remote " << cricket::MediaTypeToString(kind) << " track";
  return receiver;
}

rtc::scoped_refptr<MediaStreamTrackInterface> remoteTrack(MediaPeer& peer, cricket::MediaType kind) {
  rtc::scoped_refptr<RtpReceiverInterface> receiver = waitReceiver(peer, kind);
  return receiver ? receiver->track() : nullptr;
}

// The power of `frequency` in the signal (Goertzel), per sample.
double powerAt(const std::vector<int16_t>& samples, double frequency, int rate) {
  const double coefficient = 2 * std::cos(2 * std::numbers::pi * frequency / rate);
  double previous = 0;
  double before = 0;
  for (int16_t sample : samples) {
    const double current = sample + coefficient * previous - before;
    before = previous;
    previous = current;
  }
  const double power = previous * previous + before * before - coefficient * previous * before;
  return samples.empty() ? 0 : power / static_cast<double>(samples.size());
}

double rms(const std::vector<int16_t>& samples) {
  double sum = 0;
  for (int16_t sample : samples) sum += static_cast<double>(sample) * sample;
  return samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

// A pair with one video track sent from a to b, connected and flowing.
struct VideoAtoB {
  explicit VideoAtoB(const std::string& codec = "VP8") : pair(codec) {
    sender = pair.AddVideo(pair.a, "camera-a", "stream-a");
    pair.Negotiate(pair.a);
    EXPECT_TRUE(pair.WaitConnected());
    track = remoteTrack(pair.b, cricket::MEDIA_TYPE_VIDEO);
    attached = std::make_unique<Attached<FrameSink>>(track);
    EXPECT_TRUE(WaitUntil([&] { return attached->sink.frames() >= 5; })) << "no video arrived";
  }
  FrameSink& sink() { return attached->sink; }
  RTCError setEncoding(const std::function<void(RtpEncodingParameters&)>& change) {
    RtpParameters parameters = sender->GetParameters();
    change(parameters.encodings[0]);
    return sender->SetParameters(parameters);
  }

  MediaPair pair;
  rtc::scoped_refptr<RtpSenderInterface> sender;
  rtc::scoped_refptr<MediaStreamTrackInterface> track;
  std::unique_ptr<Attached<FrameSink>> attached;
};

class VideoCodecTest : public ::testing::TestWithParam<const char*> {};

TEST_P(VideoCodecTest, FramesFlowBothWaysThroughOurCodecs) {
  MediaPair pair(GetParam());
  auto senderA = pair.AddVideo(pair.a, "camera-a", "stream-a");
  ASSERT_NE(senderA, nullptr);
  // The callee answers with its own camera on the m-section it was offered.
  rtc::scoped_refptr<RtpSenderInterface> senderB;
  pair.Negotiate(pair.a, [&] { senderB = pair.AddVideo(pair.b, "camera-b", "stream-b"); });
  ASSERT_NE(senderB, nullptr);
  ASSERT_TRUE(pair.WaitConnected());
  EXPECT_EQ(pair.a.pc->GetTransceivers().size(), 1u);
  EXPECT_EQ(pair.b.pc->GetTransceivers().size(), 1u);

  struct Direction {
    MediaPeer* receiving;
    rtc::scoped_refptr<RtpSenderInterface> sender;
    const char* trackId;
    const char* streamId;
  };
  for (const Direction& direction : {Direction{&pair.b, senderA, "camera-a", "stream-a"},
                                     Direction{&pair.a, senderB, "camera-b", "stream-b"}}) {
    SCOPED_TRACE(direction.trackId);
    rtc::scoped_refptr<RtpReceiverInterface> receiver = waitReceiver(*direction.receiving, cricket::MEDIA_TYPE_VIDEO);
    ASSERT_NE(receiver, nullptr);
    EXPECT_THAT(receiver->stream_ids(), ElementsAre(direction.streamId));
    EXPECT_EQ(receiver->track()->id(), direction.trackId);
    Attached<FrameSink> attached(receiver->track());
    ASSERT_TRUE(WaitUntil([&] { return attached.sink.frames() >= 5; })) << "no frames";
    EXPECT_EQ(attached.sink.width(), 320);
    EXPECT_EQ(attached.sink.height(), 240);
    const int seen = attached.sink.frames();
    EXPECT_TRUE(WaitUntil([&] { return attached.sink.frames() >= seen + 20; })) << "frames stopped";
    const RtpPacketInfos packets = attached.sink.lastPackets();
    ASSERT_FALSE(packets.empty());
    EXPECT_NE(direction.sender->ssrc(), 0u);
    EXPECT_EQ(packets[0].ssrc(), direction.sender->ssrc());
  }
  EXPECT_GE(pair.a.encoderLog->encoders.load(), 1);
  EXPECT_GE(pair.b.encoderLog->encoders.load(), 1);
  const RtpParameters parameters = senderA->GetParameters();
  ASSERT_FALSE(parameters.codecs.empty());
  EXPECT_EQ(parameters.codecs[0].name, GetParam());
  EXPECT_EQ(pair.a.observer->wrongThreadCalls(), 0);
  EXPECT_EQ(pair.b.observer->wrongThreadCalls(), 0);
}

INSTANTIATE_TEST_SUITE_P(Codecs, VideoCodecTest, ::testing::Values("VP8", "VP9", "H264"),
                         [](const auto& info) { return std::string(info.param); });

TEST(MediaLoopbackTest, OpusSineBothWays) {
  MediaPair pair;
  auto senderA = pair.AddAudio(pair.a, "mic-a", "stream-a");
  rtc::scoped_refptr<RtpSenderInterface> senderB;
  pair.Negotiate(pair.a, [&] { senderB = pair.AddAudio(pair.b, "mic-b", "stream-b"); });
  ASSERT_TRUE(pair.WaitConnected());

  for (MediaPeer* peer : {&pair.b, &pair.a}) {
    Attached<PcmSink> attached(remoteTrack(*peer, cricket::MEDIA_TYPE_AUDIO));
    // A second and a half of audio, so that the last second is all sine.
    ASSERT_TRUE(WaitUntil([&] { return attached.sink.chunks() >= 150; })) << "audio stopped";
    EXPECT_EQ(attached.sink.sampleRate(), 48000);
    EXPECT_EQ(attached.sink.framesPerChunk(), 480u);
    const std::vector<int16_t> samples = attached.sink.lastSecond();
    EXPECT_GT(rms(samples), 2000) << "the sine went missing";
    const double tone = powerAt(samples, AudioFeeder::kFrequencyHz, 48000);
    EXPECT_GT(tone, 50 * powerAt(samples, 1000, 48000));
    EXPECT_GT(tone, 50 * powerAt(samples, 200, 48000));
  }
  EXPECT_EQ(senderA->media_type(), cricket::MEDIA_TYPE_AUDIO);
  ASSERT_FALSE(senderA->GetParameters().codecs.empty());
  EXPECT_EQ(senderA->GetParameters().codecs[0].mime_type(), "audio/opus");
  EXPECT_EQ(senderA->GetParameters().codecs[0].payload_type, 111);
}

TEST(MediaLoopbackTest, DisabledTracksSendBlackAndSilence) {
  MediaPair pair;
  auto video = pair.AddVideo(pair.a, "camera-a", "stream-a");
  auto audio = pair.AddAudio(pair.a, "mic-a", "stream-a");
  pair.Negotiate(pair.a);
  ASSERT_TRUE(pair.WaitConnected());
  Attached<FrameSink> frames(remoteTrack(pair.b, cricket::MEDIA_TYPE_VIDEO));
  Attached<PcmSink> pcm(remoteTrack(pair.b, cricket::MEDIA_TYPE_AUDIO));
  ASSERT_TRUE(WaitUntil([&] { return frames.sink.frames() >= 5 && pcm.sink.chunks() >= 100; }));
  EXPECT_GT(rms(pcm.sink.lastSecond()), 2000);

  video->track()->set_enabled(false);
  audio->track()->set_enabled(false);
  EXPECT_TRUE(WaitUntil([&] { return frames.sink.lastLuma() < 24; })) << "luma " << frames.sink.lastLuma();
  const int chunks = pcm.sink.chunks();
  // Silence keeps coming: a full second of it.
  EXPECT_TRUE(WaitUntil([&] { return pcm.sink.chunks() >= chunks + 150 && rms(pcm.sink.lastSecond()) < 100; }))
      << "rms " << rms(pcm.sink.lastSecond());
  const int blackFrames = frames.sink.frames();
  EXPECT_TRUE(WaitUntil([&] { return frames.sink.frames() >= blackFrames + 10; })) << "black frames stopped";

  video->track()->set_enabled(true);
  EXPECT_TRUE(WaitUntil([&] { return frames.sink.lastLuma() > 60; }));
}

TEST(MediaLoopbackTest, KeyFrameRequestFromTheReceiverReachesTheEncoder) {
  VideoAtoB flow;
  const int seen = flow.sink().frames();
  ASSERT_TRUE(WaitUntil([&] { return flow.sink().frames() >= seen + 15; }));
  EncoderLog& log = *flow.pair.a.encoderLog;
  const int requests = log.keyFrameRequests;
  const int keyFrames = log.keyFrames;
  static_cast<VideoTrackInterface*>(flow.track.get())->RequestRefreshFrame();
  EXPECT_TRUE(WaitUntil([&] { return log.keyFrameRequests > requests && log.keyFrames > keyFrames; }))
      << "requests " << log.keyFrameRequests << " key frames " << log.keyFrames;
}

TEST(MediaLoopbackTest, ReceiverReportsRaiseAndMaxBitrateCapsTheEncoderTarget) {
  VideoAtoB flow;
  EncoderLog& log = *flow.pair.a.encoderLog;
  // Loss-free receiver reports let the estimate grow past its 300 kbps start.
  ASSERT_TRUE(WaitUntil([&] { return log.lastTargetBps > 320'000; })) << log.lastTargetBps;
  ASSERT_TRUE(flow.setEncoding([](RtpEncodingParameters& encoding) { encoding.max_bitrate_bps = 100'000; }).ok());
  EXPECT_TRUE(WaitUntil([&] { return log.lastTargetBps > 0 && log.lastTargetBps <= 100'000; })) << log.lastTargetBps;
  EXPECT_EQ(flow.sender->GetParameters().encodings[0].max_bitrate_bps, 100'000);
  // Frames still flow at the lower rate.
  const int seen = flow.sink().frames();
  EXPECT_TRUE(WaitUntil([&] { return flow.sink().frames() >= seen + 10; }));
}

TEST(MediaLoopbackTest, InactiveEncodingStopsFramesUntilActiveAgain) {
  VideoAtoB flow;
  EncoderLog& log = *flow.pair.a.encoderLog;
  ASSERT_TRUE(flow.setEncoding([](RtpEncodingParameters& encoding) { encoding.active = false; }).ok());
  ASSERT_TRUE(WaitUntil([&] { return log.pauses > 0; }));
  // Let a second of frames reach the sender, and whatever was in flight land.
  const int pushed = flow.pair.lastVideoFeeder().framesPushed();
  ASSERT_TRUE(WaitUntil([&] { return flow.pair.lastVideoFeeder().framesPushed() >= pushed + 30; }));
  const int frozen = flow.sink().frames();
  const int pushedMore = flow.pair.lastVideoFeeder().framesPushed();
  ASSERT_TRUE(WaitUntil([&] { return flow.pair.lastVideoFeeder().framesPushed() >= pushedMore + 15; }));
  EXPECT_EQ(flow.sink().frames(), frozen);
  EXPECT_EQ(log.encodesWhilePaused, 0);

  ASSERT_TRUE(flow.setEncoding([](RtpEncodingParameters& encoding) { encoding.active = true; }).ok());
  EXPECT_TRUE(WaitUntil([&] { return flow.sink().frames() >= frozen + 10; })) << "frames did not resume";
}

TEST(MediaLoopbackTest, ScaleAndRequestedResolutionShrinkFrames) {
  VideoAtoB flow;
  ASSERT_TRUE(flow.setEncoding([](RtpEncodingParameters& encoding) { encoding.scale_resolution_down_by = 2; }).ok());
  EXPECT_TRUE(WaitUntil([&] { return flow.sink().width() == 160 && flow.sink().height() == 120; }))
      << flow.sink().width() << "x" << flow.sink().height();
  ASSERT_TRUE(flow.setEncoding([](RtpEncodingParameters& encoding) {
                    encoding.requested_resolution = Resolution{80, 80};
                  }).ok());
  // Fits 80x80 keeping the 4:3 shape.
  EXPECT_TRUE(WaitUntil([&] { return flow.sink().width() == 80 && flow.sink().height() == 60; }))
      << flow.sink().width() << "x" << flow.sink().height();
}

TEST(MediaLoopbackTest, MaxFramerateDropsFrames) {
  VideoAtoB flow;
  EncoderLog& log = *flow.pair.a.encoderLog;
  ASSERT_TRUE(flow.setEncoding([](RtpEncodingParameters& encoding) { encoding.max_framerate = 10; }).ok());
  // Give the change a few frames to arrive, then count.
  const int settle = flow.pair.lastVideoFeeder().framesPushed();
  ASSERT_TRUE(WaitUntil([&] { return flow.pair.lastVideoFeeder().framesPushed() >= settle + 5; }));
  const int encodes = log.encodes;
  const int pushed = flow.pair.lastVideoFeeder().framesPushed();
  ASSERT_TRUE(WaitUntil([&] { return flow.pair.lastVideoFeeder().framesPushed() >= pushed + 60; }));
  const int encoded = log.encodes - encodes;
  EXPECT_GT(encoded, 0);
  // About a third of a 30 fps source at 10 fps.
  EXPECT_LT(encoded, 36) << encoded << " of 60";
}

TEST(MediaLoopbackTest, KeepingTheFrameRateStopsTheEncoderSkippingFrames) {
  VideoAtoB flow;
  EncoderLog& log = *flow.pair.a.encoderLog;
  EXPECT_EQ(log.frameDropping, 1);
  RtpParameters parameters = flow.sender->GetParameters();
  parameters.degradation_preference = DegradationPreference::MAINTAIN_FRAMERATE;
  ASSERT_TRUE(flow.sender->SetParameters(parameters).ok());
  EXPECT_EQ(flow.sender->GetParameters().degradation_preference, DegradationPreference::MAINTAIN_FRAMERATE);
  EXPECT_TRUE(WaitUntil([&] { return log.frameDropping == 0; }));
  const int seen = flow.sink().frames();
  EXPECT_TRUE(WaitUntil([&] { return flow.sink().frames() >= seen + 10; })) << "frames stopped after the restart";

  parameters = flow.sender->GetParameters();
  parameters.degradation_preference = DegradationPreference::MAINTAIN_RESOLUTION;
  ASSERT_TRUE(flow.sender->SetParameters(parameters).ok());
  EXPECT_TRUE(WaitUntil([&] { return log.frameDropping == 1; }));
}

TEST(MediaLoopbackTest, SetParametersRefusesWhatItCannotDo) {
  VideoAtoB flow;
  RtpParameters parameters = flow.sender->GetParameters();
  EXPECT_EQ(flow.sender->GetParameters().transaction_id == parameters.transaction_id, false);
  // Stale: another GetParameters came in between.
  EXPECT_EQ(flow.sender->SetParameters(parameters).type(), RTCErrorType::INVALID_STATE);

  struct Case {
    const char* what;
    std::function<void(RtpParameters&)> change;
    RTCErrorType expected;
  };
  const Case cases[] = {
      {"scale below 1", [](RtpParameters& p) { p.encodings[0].scale_resolution_down_by = 0.5; },
       RTCErrorType::INVALID_RANGE},
      {"negative frame rate", [](RtpParameters& p) { p.encodings[0].max_framerate = -1; },
       RTCErrorType::INVALID_RANGE},
      {"zero bitrate", [](RtpParameters& p) { p.encodings[0].max_bitrate_bps = 0; }, RTCErrorType::INVALID_RANGE},
      {"second encoding", [](RtpParameters& p) { p.encodings.push_back(p.encodings[0]); },
       RTCErrorType::INVALID_MODIFICATION},
      {"other ssrc", [](RtpParameters& p) { p.encodings[0].ssrc = 12345; }, RTCErrorType::INVALID_MODIFICATION},
      {"codec change", [](RtpParameters& p) { p.codecs.clear(); }, RTCErrorType::INVALID_MODIFICATION},
      {"two spatial layers", [](RtpParameters& p) { p.encodings[0].scalability_mode = "L2T1"; },
       RTCErrorType::UNSUPPORTED_PARAMETER},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.what);
    RtpParameters changed = flow.sender->GetParameters();
    entry.change(changed);
    EXPECT_EQ(flow.sender->SetParameters(changed).type(), entry.expected);
  }
  // Nothing refused was applied; the stream goes on.
  EXPECT_FALSE(flow.sender->GetParameters().encodings[0].max_bitrate_bps.has_value());
  const int seen = flow.sink().frames();
  EXPECT_TRUE(WaitUntil([&] { return flow.sink().frames() >= seen + 10; }));
}

TEST(MediaLoopbackTest, AddTrackRefusesBadTracks) {
  MediaPair pair;
  EXPECT_EQ(pair.a.pc->AddTrack(nullptr, {"s"}).error().type(), RTCErrorType::INVALID_PARAMETER);
  auto source = rtc::make_ref_counted<TestVideoSource>();
  rtc::scoped_refptr<VideoTrackInterface> track = pair.a.factory->CreateVideoTrack(source, "camera");
  ASSERT_TRUE(pair.a.pc->AddTrack(track, {"s"}).ok());
  EXPECT_EQ(pair.a.pc->AddTrack(track, {"s"}).error().type(), RTCErrorType::INVALID_PARAMETER);
  RtpEncodingParameters bad;
  bad.scale_resolution_down_by = 0.25;
  auto other = pair.a.factory->CreateVideoTrack(source, "camera-2");
  EXPECT_EQ(pair.a.pc->AddTrack(other, {"s"}, {bad}).error().type(), RTCErrorType::INVALID_RANGE);
  EXPECT_EQ(pair.a.pc->AddTrack(other, {"s"}, {RtpEncodingParameters(), RtpEncodingParameters()}).error().type(),
            RTCErrorType::UNSUPPORTED_PARAMETER);
  // A sender of another peer connection is not ours to remove.
  auto foreign = pair.b.pc->AddTrack(other, {"s"});
  ASSERT_TRUE(foreign.ok());
  EXPECT_EQ(pair.a.pc->RemoveTrackOrError(foreign.value()).type(), RTCErrorType::INVALID_PARAMETER);
  pair.a.pc->Close();
  EXPECT_EQ(pair.a.pc->AddTrack(other, {"s"}).error().type(), RTCErrorType::INVALID_STATE);
  EXPECT_EQ(pair.a.pc->GetSenders().size(), 1u);
}

TEST(MediaLoopbackTest, RenegotiationAddsVideoStreamsFromEitherSide) {
  MediaPair pair;
  pair.AddAudio(pair.a, "mic-a", "stream-a");
  pair.Negotiate(pair.a);
  ASSERT_TRUE(pair.WaitConnected());
  ASSERT_NE(waitReceiver(pair.b, cricket::MEDIA_TYPE_AUDIO), nullptr);

  // The caller starts sharing its screen: a new m-section, offered by it.
  const int renegotiations = pair.a.observer->renegotiationsNeeded();
  pair.AddVideo(pair.a, "screen-a", "stream-a");
  ASSERT_TRUE(WaitUntil([&] { return pair.a.observer->renegotiationsNeeded() > renegotiations; }));
  pair.Negotiate(pair.a);
  rtc::scoped_refptr<RtpReceiverInterface> screen = waitReceiver(pair.b, cricket::MEDIA_TYPE_VIDEO);
  ASSERT_NE(screen, nullptr);
  EXPECT_THAT(screen->stream_ids(), ElementsAre("stream-a"));
  EXPECT_EQ(screen->track()->id(), "screen-a");
  EXPECT_EQ(pair.b.media->tracks(), 2);
  {
    Attached<FrameSink> attached(screen->track());
    EXPECT_TRUE(WaitUntil([&] { return attached.sink.frames() >= 10; })) << "no video after renegotiation";
  }

  // The callee turns its camera on later: it offers a section of its own.
  const int calleeRenegotiations = pair.b.observer->renegotiationsNeeded();
  auto camera = pair.AddVideo(pair.b, "camera-b", "stream-b");
  ASSERT_TRUE(WaitUntil([&] { return pair.b.observer->renegotiationsNeeded() > calleeRenegotiations; }));
  pair.Negotiate(pair.b);
  rtc::scoped_refptr<RtpReceiverInterface> remoteCamera = waitReceiver(pair.a, cricket::MEDIA_TYPE_VIDEO);
  ASSERT_NE(remoteCamera, nullptr);
  EXPECT_EQ(remoteCamera->track()->id(), "camera-b");
  {
    Attached<FrameSink> attached(remoteCamera->track());
    EXPECT_TRUE(WaitUntil([&] { return attached.sink.frames() >= 10; })) << "no video from the callee";
  }
  EXPECT_EQ(pair.a.pc->GetSenders().size(), 2u);
  EXPECT_EQ(pair.a.pc->GetReceivers().size(), 1u);
  EXPECT_EQ(pair.b.pc->GetReceivers().size(), 2u);
  EXPECT_EQ(pair.a.pc->GetTransceivers().size(), 3u);

  // Removing the camera stops its encoder; the m-section stays.
  EncoderLog& log = *pair.b.encoderLog;
  ASSERT_TRUE(pair.b.pc->RemoveTrackOrError(camera).ok());
  EXPECT_EQ(camera->track(), nullptr);
  const int encodes = log.encodes;
  const int pushed = pair.lastVideoFeeder().framesPushed();
  ASSERT_TRUE(WaitUntil([&] { return pair.lastVideoFeeder().framesPushed() >= pushed + 15; }));
  EXPECT_LE(log.encodes - encodes, 1);  // one may have been under way
}

class FirstPacketObserver : public RtpReceiverObserverInterface {
public:
  explicit FirstPacketObserver(rtc::Thread* signaling) : m_signaling(signaling) {}
  void OnFirstPacketReceived(cricket::MediaType type) override {
    EXPECT_TRUE(m_signaling->IsCurrent());
    kind = type;
    ++calls;
  }
  std::atomic<int> calls{0};
  std::atomic<cricket::MediaType> kind{cricket::MEDIA_TYPE_UNSUPPORTED};

private:
  rtc::Thread* const m_signaling;
};

TEST(MediaLoopbackTest, FirstPacketIsToldOnTheSignalingThread) {
  VideoAtoB flow;
  rtc::scoped_refptr<RtpReceiverInterface> receiver = flow.pair.b.media->receiverOf(cricket::MEDIA_TYPE_VIDEO);
  ASSERT_NE(receiver, nullptr);
  // Set after the first packet came: told right away, once.
  FirstPacketObserver observer(flow.pair.signaling());
  receiver->SetObserver(&observer);
  EXPECT_TRUE(WaitUntil([&] { return observer.calls == 1; }));
  EXPECT_EQ(observer.kind, cricket::MEDIA_TYPE_VIDEO);
  flow.pair.signaling()->BlockingCall([&] { receiver->SetObserver(nullptr); });
}

// webrtcbin's transceivers hold its transports (DTLS and ICE elements and
// their threads). Transceivers and senders the application keeps after
// closing must not keep them past the pipeline: they would be torn down
// later on whatever thread drops the last one.
TEST(MediaLoopbackTest, ClosingLetsWebrtcbinsTransceiversGoThoughTheApplicationKeepsItsOwn) {
  MediaPair pair;
  rtc::scoped_refptr<RtpSenderInterface> sender = pair.AddVideo(pair.a, "camera-a", "stream-a");
  pair.Negotiate(pair.a);
  ASSERT_TRUE(pair.WaitConnected());
  std::vector<rtc::scoped_refptr<RtpTransceiverInterface>> kept;
  for (MediaPeer* peer : {&pair.a, &pair.b}) {
    for (auto& transceiver : peer->pc->GetTransceivers()) kept.push_back(transceiver);
  }
  ASSERT_EQ(kept.size(), 2u);
  // Cleared however the test ends.
  struct WeakRefs {
    explicit WeakRefs(size_t count) : refs(count) {}
    ~WeakRefs() {
      for (GWeakRef& ref : refs) g_weak_ref_clear(&ref);
    }
    std::vector<GWeakRef> refs;
  } weak(kept.size());
  std::vector<GWeakRef>& gone = weak.refs;
  std::vector<RtpTransceiverDirection> directions;
  std::vector<absl::optional<RtpTransceiverDirection>> current;
  size_t watched = 0;
  for (size_t i = 0; i < kept.size(); ++i) {
    // webrtcbin's transceiver, held by ours or by the sender's chain.
    GObject* own = static_cast<webrtc_engine::RtpTransceiver*>(kept[i].get())->transceiver();
    if (own == nullptr && kept[i]->sender()) {
      own = static_cast<webrtc_engine::RtpSender*>(kept[i]->sender().get())->chain().transceiver();
    }
    g_weak_ref_init(&gone[i], own);
    if (own != nullptr) ++watched;
    directions.push_back(kept[i]->direction());
    current.push_back(kept[i]->current_direction());
  }
  ASSERT_GE(watched, 1u);
  pair.a.pc->Close();
  pair.b.pc->Close();
  for (size_t i = 0; i < kept.size(); ++i) {
    GObject* left = static_cast<GObject*>(g_weak_ref_get(&gone[i]));
    EXPECT_EQ(left, nullptr) << "webrtcbin's transceiver " << i << " outlived its pipeline";
    if (left != nullptr) g_object_unref(left);
    // What the application asks still has the answers of the call.
    EXPECT_EQ(kept[i]->direction(), directions[i]);
    EXPECT_EQ(kept[i]->current_direction(), current[i]);
  }
  EXPECT_EQ(kept[0]->sender(), sender);
}

TEST(MediaLoopbackTest, ClosingLeavesNoThreadBehind) {
  auto life = [] {
    MediaPair pair;
    pair.AddVideo(pair.a, "camera-a", "stream-a");
    pair.AddAudio(pair.a, "mic-a", "stream-a");
    pair.Negotiate(pair.a);
    ASSERT_TRUE(pair.WaitConnected());
    Attached<FrameSink> attached(remoteTrack(pair.b, cricket::MEDIA_TYPE_VIDEO));
    ASSERT_TRUE(WaitUntil([&] { return attached.sink.frames() >= 5; }));
  };
  life();
  int baseline = CountThreads();
  WaitUntil([&] {
    baseline = std::min(baseline, CountThreads());
    return false;
  }, 300ms);
  life();
  EXPECT_TRUE(WaitUntil([&] { return CountThreads() <= baseline; }))
      << "threads: " << CountThreads() << ", before: " << baseline;
}

}  // namespace
}  // namespace webrtc::test
