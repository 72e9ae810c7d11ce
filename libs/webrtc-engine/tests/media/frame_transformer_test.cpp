// Frame transformers on senders: the gate between encoder and packetizer on
// its own (installing, replacing, closing, bad returns), then through two
// peer connections on 127.0.0.1 with our codecs: every Opus packet or video
// frame passes the transformer with its payload type, SSRC and RTP time,
// whatever comes back (on any thread) is what the far side decodes, and
// frames a transformer returns after its sender has gone are dropped.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <numbers>
#include <utility>
#include <vector>

#include "api/frame_transformer_interface.h"
#include "api/make_ref_counted.h"
#include "media/send_frame_transform.h"
#include "media_test_support.h"
#include "rtc_base/thread.h"

namespace webrtc::test {
namespace {

using Direction = TransformableFrameInterface::Direction;

// What a transformer does with the frames it is given.
enum class Mode {
  kPassThrough,  // back at once, on the encoder's thread
  kOwnThread,    // back from a thread of the transformer's own
  kRebuilt,      // a frame of the transformer's making, same bytes
  kWithJunk,     // a null and an empty frame first, then the frame
  kDrop,         // never back
  kHold,         // kept until releaseHeld()
  kPairs,        // every other frame kept, then both back at once
};

// A frame the transformer made itself.
class OwnFrame : public TransformableVideoFrameInterface {
public:
  OwnFrame(rtc::ArrayView<const uint8_t> data, uint8_t payloadType, uint32_t ssrc, uint32_t timestamp, bool key)
      : m_data(data.begin(), data.end()), m_payloadType(payloadType), m_ssrc(ssrc), m_timestamp(timestamp),
        m_key(key) {}
  rtc::ArrayView<const uint8_t> GetData() const override { return m_data; }
  void SetData(rtc::ArrayView<const uint8_t> data) override { m_data.assign(data.begin(), data.end()); }
  uint8_t GetPayloadType() const override { return m_payloadType; }
  uint32_t GetSsrc() const override { return m_ssrc; }
  uint32_t GetTimestamp() const override { return m_timestamp; }
  bool IsKeyFrame() const override { return m_key; }

private:
  std::vector<uint8_t> m_data;
  uint8_t m_payloadType;
  uint32_t m_ssrc;
  uint32_t m_timestamp;
  bool m_key;
};

struct SeenFrame {
  uint8_t payloadType = 0;
  uint32_t ssrc = 0;
  uint32_t timestamp = 0;
  size_t size = 0;
  Direction direction = Direction::kUnknown;
  std::string mimeType;
  std::optional<bool> keyFrame;  // video frames only
};

// Records every frame and does with it what its mode says. Callbacks are
// kept per SSRC as the senders register them.
class RecordingTransformer : public FrameTransformerInterface {
public:
  explicit RecordingTransformer(Mode mode) : m_mode(mode), m_thread(rtc::Thread::Create()) {
    m_thread->SetName("test-transformer", nullptr);
    m_thread->Start();
  }
  ~RecordingTransformer() override { m_thread->Stop(); }

  void Transform(std::unique_ptr<TransformableFrameInterface> frame) override {
    if (!frame) return;
    SeenFrame seen;
    seen.payloadType = frame->GetPayloadType();
    seen.ssrc = frame->GetSsrc();
    seen.timestamp = frame->GetTimestamp();
    seen.size = frame->GetData().size();
    seen.direction = frame->GetDirection();
    seen.mimeType = frame->GetMimeType();
    if (const auto* video = dynamic_cast<const TransformableVideoFrameInterface*>(frame.get())) {
      seen.keyFrame = video->IsKeyFrame();
    }
    rtc::scoped_refptr<TransformedFrameCallback> callback;
    std::unique_ptr<TransformableFrameInterface> first;
    {
      std::lock_guard lock(m_mutex);
      m_seen.push_back(seen);
      const auto found = m_callbacks.find(seen.ssrc);
      if (found != m_callbacks.end()) callback = found->second;
      if (m_mode == Mode::kHold) {
        m_held.emplace_back(callback, std::move(frame));
        return;
      }
      if (m_mode == Mode::kPairs) {
        if (!m_first) {
          m_first = std::move(frame);
          return;
        }
        first = std::move(m_first);
      }
    }
    if (!callback || m_mode == Mode::kDrop) return;
    switch (m_mode) {
      case Mode::kOwnThread:
        m_thread->PostTask([callback, frame = std::move(frame)]() mutable {
          callback->OnTransformedFrame(std::move(frame));
        });
        return;
      case Mode::kRebuilt:
        callback->OnTransformedFrame(std::make_unique<OwnFrame>(frame->GetData(), seen.payloadType, seen.ssrc,
                                                                seen.timestamp, seen.keyFrame.value_or(true)));
        return;
      case Mode::kWithJunk:
        callback->OnTransformedFrame(nullptr);
        callback->OnTransformedFrame(std::make_unique<OwnFrame>(rtc::ArrayView<const uint8_t>(), seen.payloadType,
                                                                seen.ssrc, seen.timestamp, true));
        callback->OnTransformedFrame(std::move(frame));
        return;
      case Mode::kPairs:
        callback->OnTransformedFrame(std::move(first));
        callback->OnTransformedFrame(std::move(frame));
        return;
      default:
        callback->OnTransformedFrame(std::move(frame));
    }
  }

  void RegisterTransformedFrameSinkCallback(rtc::scoped_refptr<TransformedFrameCallback> callback,
                                            uint32_t ssrc) override {
    std::lock_guard lock(m_mutex);
    m_callbacks[ssrc] = std::move(callback);
    ++m_registrations;
  }
  void UnregisterTransformedFrameSinkCallback(uint32_t ssrc) override {
    std::lock_guard lock(m_mutex);
    m_callbacks.erase(ssrc);
    ++m_unregistrations;
  }

  // Hands the held frames to the callbacks they were meant for, here.
  void releaseHeld() {
    std::vector<std::pair<rtc::scoped_refptr<TransformedFrameCallback>, std::unique_ptr<TransformableFrameInterface>>>
        held;
    {
      std::lock_guard lock(m_mutex);
      held.swap(m_held);
    }
    for (auto& [callback, frame] : held) {
      if (callback) callback->OnTransformedFrame(std::move(frame));
    }
  }

  std::vector<SeenFrame> seen() const {
    std::lock_guard lock(m_mutex);
    return m_seen;
  }
  size_t frames() const {
    std::lock_guard lock(m_mutex);
    return m_seen.size();
  }
  size_t held() const {
    std::lock_guard lock(m_mutex);
    return m_held.size();
  }
  int registrations() const {
    std::lock_guard lock(m_mutex);
    return m_registrations;
  }
  int unregistrations() const {
    std::lock_guard lock(m_mutex);
    return m_unregistrations;
  }
  std::vector<uint32_t> registeredSsrcs() const {
    std::lock_guard lock(m_mutex);
    std::vector<uint32_t> ssrcs;
    for (const auto& [ssrc, callback] : m_callbacks) ssrcs.push_back(ssrc);
    return ssrcs;
  }

private:
  const Mode m_mode;
  const std::unique_ptr<rtc::Thread> m_thread;
  mutable std::mutex m_mutex;
  std::vector<SeenFrame> m_seen;
  std::map<uint32_t, rtc::scoped_refptr<TransformedFrameCallback>> m_callbacks;
  std::vector<std::pair<rtc::scoped_refptr<TransformedFrameCallback>, std::unique_ptr<TransformableFrameInterface>>>
      m_held;
  std::unique_ptr<TransformableFrameInterface> m_first;  // kPairs
  int m_registrations = 0;
  int m_unregistrations = 0;
};

// ---- The gate on its own: frames delivered into a vector.

struct Delivered {
  std::mutex mutex;
  std::vector<std::vector<uint8_t>> frames;
  std::vector<bool> keyFrames;
  std::vector<int64_t> times;
  size_t count() {
    std::lock_guard lock(mutex);
    return frames.size();
  }
};

inline constexpr int64_t kClockNs = 777'000'000;

struct Gate {
  explicit Gate(cricket::MediaType kind = cricket::MEDIA_TYPE_AUDIO)
      : gate({kind, 111, 0x1234, kind == cricket::MEDIA_TYPE_AUDIO ? "audio/opus" : "video/VP8"},
             [delivered = delivered](const uint8_t* data, size_t size, bool keyFrame, int64_t, int64_t ptsNs) {
               std::lock_guard lock(delivered->mutex);
               delivered->frames.emplace_back(data, data + size);
               delivered->keyFrames.push_back(keyFrame);
               delivered->times.push_back(ptsNs);
               return true;
             },
             [] { return kClockNs; }) {}
  bool send(std::vector<uint8_t> bytes, uint32_t timestamp = 0, bool key = true) {
    return gate.send(bytes.data(), bytes.size(), key, 20'000, timestamp);
  }

  std::shared_ptr<Delivered> delivered = std::make_shared<Delivered>();
  webrtc_engine::SendFrameTransform gate;
};

TEST(SendFrameTransformTest, FramesGoThroughTheInstalledTransformerWithTheirStreamAndTime) {
  struct Case {
    cricket::MediaType kind;
    Mode mode;
  };
  for (const Case& c : {Case{cricket::MEDIA_TYPE_AUDIO, Mode::kPassThrough},
                        Case{cricket::MEDIA_TYPE_AUDIO, Mode::kRebuilt},
                        Case{cricket::MEDIA_TYPE_VIDEO, Mode::kPassThrough},
                        Case{cricket::MEDIA_TYPE_VIDEO, Mode::kRebuilt}}) {
    SCOPED_TRACE(cricket::MediaTypeToString(c.kind) + " mode " + std::to_string(static_cast<int>(c.mode)));
    Gate gate(c.kind);
    ASSERT_TRUE(gate.send({1, 2, 3}));  // none installed: straight on
    auto transformer = rtc::make_ref_counted<RecordingTransformer>(c.mode);
    gate.gate.install(transformer);
    EXPECT_THAT(transformer->registeredSsrcs(), ::testing::ElementsAre(0x1234u));
    ASSERT_TRUE(gate.send({4, 5}, 960, true));
    ASSERT_TRUE(gate.send({6}, 1920, false));
    ASSERT_EQ(transformer->frames(), 2u);
    const std::vector<SeenFrame> seen = transformer->seen();
    EXPECT_EQ(seen[0].payloadType, 111);
    EXPECT_EQ(seen[0].ssrc, 0x1234u);
    EXPECT_EQ(seen[0].timestamp, 960u);
    EXPECT_EQ(seen[1].timestamp, 1920u);
    EXPECT_EQ(seen[0].size, 2u);
    EXPECT_EQ(seen[0].direction, Direction::kSender);
    if (c.kind == cricket::MEDIA_TYPE_VIDEO) {
      EXPECT_EQ(seen[0].mimeType, "video/VP8");
      EXPECT_EQ(seen[0].keyFrame, true);
      EXPECT_EQ(seen[1].keyFrame, false);
    } else {
      EXPECT_EQ(seen[0].mimeType, "audio/opus");
      EXPECT_FALSE(seen[0].keyFrame.has_value());
    }
    std::lock_guard lock(gate.delivered->mutex);
    EXPECT_THAT(gate.delivered->frames, ::testing::ElementsAre(std::vector<uint8_t>{1, 2, 3},
                                                               std::vector<uint8_t>{4, 5}, std::vector<uint8_t>{6}));
    // A video delta frame stays one on the way back, whoever made the frame.
    if (c.kind == cricket::MEDIA_TYPE_VIDEO) {
      EXPECT_FALSE(gate.delivered->keyFrames[2]);
    }
    // Straight on: stamped on arrival. Through the transformer: the time it
    // was sent at, as long as the frame is the gate's own.
    const int64_t returned = c.mode == Mode::kPassThrough ? kClockNs : -1;
    EXPECT_THAT(gate.delivered->times, ::testing::ElementsAre(-1, returned, returned));
  }
}

// Changes every frame's bytes to {0xEE} and hands it back.
class Rewriter : public FrameTransformerInterface {
public:
  void Transform(std::unique_ptr<TransformableFrameInterface> frame) override {
    const uint8_t replacement[] = {0xEE};
    frame->SetData(replacement);
    if (m_callback) m_callback->OnTransformedFrame(std::move(frame));
  }
  void RegisterTransformedFrameSinkCallback(rtc::scoped_refptr<TransformedFrameCallback> callback,
                                            uint32_t) override {
    m_callback = std::move(callback);
  }
  void UnregisterTransformedFrameSinkCallback(uint32_t) override { m_callback = nullptr; }

private:
  rtc::scoped_refptr<TransformedFrameCallback> m_callback;
};

TEST(SendFrameTransformTest, ChangedBytesAreWhatGoesOn) {
  Gate gate;
  gate.gate.install(rtc::make_ref_counted<Rewriter>());
  ASSERT_TRUE(gate.send({1, 2, 3, 4}));
  std::lock_guard lock(gate.delivered->mutex);
  EXPECT_THAT(gate.delivered->frames, ::testing::ElementsAre(std::vector<uint8_t>{0xEE}));
}

TEST(SendFrameTransformTest, BadReturnsAreDroppedAndTheNextFrameStillGoesOn) {
  Gate gate;
  auto transformer = rtc::make_ref_counted<RecordingTransformer>(Mode::kWithJunk);
  gate.gate.install(transformer);
  ASSERT_TRUE(gate.send({7, 8}));
  ASSERT_TRUE(gate.send({9}));
  EXPECT_EQ(gate.gate.droppedReturns(), 4u);  // a null and an empty one per frame
  std::lock_guard lock(gate.delivered->mutex);
  EXPECT_THAT(gate.delivered->frames, ::testing::ElementsAre(std::vector<uint8_t>{7, 8}, std::vector<uint8_t>{9}));
}

TEST(SendFrameTransformTest, ReplacedOrUninstalledTransformersLoseTheirCallback) {
  Gate gate;
  auto holder = rtc::make_ref_counted<RecordingTransformer>(Mode::kHold);
  gate.gate.install(holder);
  gate.gate.install(holder);  // the same again: nothing changes
  EXPECT_EQ(holder->registrations(), 1);
  ASSERT_TRUE(gate.send({1}));
  ASSERT_EQ(holder->held(), 1u);

  auto passer = rtc::make_ref_counted<RecordingTransformer>(Mode::kPassThrough);
  gate.gate.install(passer);
  EXPECT_EQ(holder->unregistrations(), 1);
  EXPECT_TRUE(holder->registeredSsrcs().empty());
  // The frame the old transformer kept comes back too late.
  holder->releaseHeld();
  EXPECT_EQ(gate.delivered->count(), 0u);
  EXPECT_EQ(gate.gate.droppedReturns(), 1u);
  ASSERT_TRUE(gate.send({2}));
  EXPECT_EQ(gate.delivered->count(), 1u);

  gate.gate.install(nullptr);
  EXPECT_EQ(passer->unregistrations(), 1);
  ASSERT_TRUE(gate.send({3}));
  EXPECT_EQ(passer->frames(), 1u);
  EXPECT_EQ(gate.delivered->count(), 2u);
}

TEST(SendFrameTransformTest, ClosedGateDropsFramesAndRefusesTransformers) {
  Gate gate;
  auto holder = rtc::make_ref_counted<RecordingTransformer>(Mode::kHold);
  gate.gate.install(holder);
  ASSERT_TRUE(gate.send({1}));
  gate.gate.close();
  EXPECT_EQ(holder->unregistrations(), 1);
  EXPECT_FALSE(gate.send({2}));
  auto late = rtc::make_ref_counted<RecordingTransformer>(Mode::kPassThrough);
  gate.gate.install(late);
  EXPECT_EQ(late->registrations(), 0);
  holder->releaseHeld();
  EXPECT_EQ(gate.delivered->count(), 0u);
  EXPECT_EQ(holder->frames(), 1u);
}

// ---- Through two peer connections.

// A sink attached to a remote track for the life of the object.
class PcmAttached {
public:
  explicit PcmAttached(rtc::scoped_refptr<MediaStreamTrackInterface> track) : m_track(std::move(track)) {
    if (m_track) static_cast<AudioTrackInterface*>(m_track.get())->AddSink(&sink);
  }
  ~PcmAttached() {
    if (m_track) static_cast<AudioTrackInterface*>(m_track.get())->RemoveSink(&sink);
  }
  PcmSink sink;

private:
  const rtc::scoped_refptr<MediaStreamTrackInterface> m_track;
};

// The RTP time of every frame a remote video track delivers.
class RtpTimeSink : public rtc::VideoSinkInterface<VideoFrame> {
public:
  void OnFrame(const VideoFrame& frame) override {
    std::lock_guard lock(m_mutex);
    m_times.push_back(frame.rtp_timestamp());
  }
  std::vector<uint32_t> times() const {
    std::lock_guard lock(m_mutex);
    return m_times;
  }

private:
  mutable std::mutex m_mutex;
  std::vector<uint32_t> m_times;
};

class FramesAttached {
public:
  explicit FramesAttached(rtc::scoped_refptr<MediaStreamTrackInterface> track) : m_track(std::move(track)) {
    if (m_track) static_cast<VideoTrackInterface*>(m_track.get())->AddOrUpdateSink(&sink, rtc::VideoSinkWants());
  }
  ~FramesAttached() {
    if (m_track) static_cast<VideoTrackInterface*>(m_track.get())->RemoveSink(&sink);
  }
  FrameSink sink;

private:
  const rtc::scoped_refptr<MediaStreamTrackInterface> m_track;
};

rtc::scoped_refptr<MediaStreamTrackInterface> remoteTrack(MediaPeer& peer, cricket::MediaType kind) {
  rtc::scoped_refptr<RtpReceiverInterface> receiver;
  WaitUntil([&] {
    receiver = peer.media->receiverOf(kind);
    return receiver != nullptr;
  });
  EXPECT_NE(receiver, nullptr) << "no remote " << cricket::MediaTypeToString(kind) << " track";
  return receiver ? receiver->track() : nullptr;
}

double rms(const std::vector<int16_t>& samples) {
  double sum = 0;
  for (int16_t sample : samples) sum += static_cast<double>(sample) * sample;
  return samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(samples.size()));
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

// RTP times that only move forward (modulo 2^32), each step a whole number
// of `step`s.
void ExpectRising(const std::vector<SeenFrame>& seen, uint32_t step) {
  for (size_t i = 1; i < seen.size(); ++i) {
    const auto delta = static_cast<int32_t>(seen[i].timestamp - seen[i - 1].timestamp);
    ASSERT_GT(delta, 0) << "frame " << i;
    if (step > 0) {
      ASSERT_EQ(static_cast<uint32_t>(delta) % step, 0u) << "frame " << i;
    }
  }
}

class AudioTransformerTest : public ::testing::TestWithParam<Mode> {};

TEST_P(AudioTransformerTest, EachOpusPacketPassesAndTheFarSideHearsTheSine) {
  MediaPair pair;
  auto sender = pair.AddAudio(pair.a, "mic-a", "stream-a");
  ASSERT_NE(sender, nullptr);
  // Installed as the call core does: right after AddTrack.
  auto transformer = rtc::make_ref_counted<RecordingTransformer>(GetParam());
  sender->SetEncoderToPacketizerFrameTransformer(transformer);
  EXPECT_EQ(transformer->registrations(), 1);
  pair.Negotiate(pair.a);
  ASSERT_TRUE(pair.WaitConnected());

  PcmAttached attached(remoteTrack(pair.b, cricket::MEDIA_TYPE_AUDIO));
  ASSERT_TRUE(WaitUntil([&] { return attached.sink.chunks() >= 150; })) << "audio stopped";
  const std::vector<int16_t> samples = attached.sink.lastSecond();
  EXPECT_GT(rms(samples), 2000) << "the sine went missing";
  EXPECT_GT(powerAt(samples, AudioFeeder::kFrequencyHz, 48000), 50 * powerAt(samples, 1000, 48000));

  const RtpParameters parameters = sender->GetParameters();
  ASSERT_FALSE(parameters.codecs.empty());
  const RtpCodecParameters& opus = parameters.codecs[0];
  EXPECT_EQ(opus.name, "opus");
  EXPECT_EQ(opus.mime_type(), "audio/opus");
  EXPECT_EQ(opus.kind, cricket::MEDIA_TYPE_AUDIO);
  EXPECT_EQ(opus.clock_rate, 48000);
  EXPECT_EQ(opus.num_channels, 2);

  const std::vector<SeenFrame> seen = transformer->seen();
  ASSERT_GE(seen.size(), 50u);
  EXPECT_THAT(transformer->registeredSsrcs(), ::testing::ElementsAre(sender->ssrc()));
  for (const SeenFrame& frame : seen) {
    ASSERT_EQ(frame.payloadType, opus.payload_type);
    ASSERT_EQ(frame.ssrc, sender->ssrc());
    ASSERT_GT(frame.size, 0u);
    ASSERT_EQ(frame.direction, Direction::kSender);
    ASSERT_EQ(frame.mimeType, "audio/opus");
  }
  ExpectRising(seen, 480);  // 10 ms blocks at 48 kHz
}

INSTANTIATE_TEST_SUITE_P(Modes, AudioTransformerTest,
                         ::testing::Values(Mode::kPassThrough, Mode::kOwnThread, Mode::kRebuilt, Mode::kWithJunk),
                         [](const auto& info) {
                           switch (info.param) {
                             case Mode::kPassThrough: return std::string("PassThrough");
                             case Mode::kOwnThread: return std::string("OwnThread");
                             case Mode::kRebuilt: return std::string("Rebuilt");
                             default: return std::string("WithJunk");
                           }
                         });

class VideoTransformerTest : public ::testing::TestWithParam<const char*> {};

TEST_P(VideoTransformerTest, EncodedFramesPassAndTheFarSideDecodesThem) {
  MediaPair pair(GetParam());
  auto sender = pair.AddVideo(pair.a, "camera-a", "stream-a");
  ASSERT_NE(sender, nullptr);
  auto transformer = rtc::make_ref_counted<RecordingTransformer>(Mode::kOwnThread);
  sender->SetEncoderToPacketizerFrameTransformer(transformer);
  pair.Negotiate(pair.a);
  ASSERT_TRUE(pair.WaitConnected());
  FramesAttached attached(remoteTrack(pair.b, cricket::MEDIA_TYPE_VIDEO));
  ASSERT_TRUE(WaitUntil([&] { return attached.sink.frames() >= 20; })) << "no video through the transformer";
  EXPECT_EQ(attached.sink.width(), 320);
  EXPECT_EQ(attached.sink.height(), 240);

  const RtpParameters parameters = sender->GetParameters();
  ASSERT_FALSE(parameters.codecs.empty());
  EXPECT_EQ(parameters.codecs[0].name, GetParam());
  EXPECT_EQ(parameters.codecs[0].kind, cricket::MEDIA_TYPE_VIDEO);
  EXPECT_EQ(parameters.codecs[0].clock_rate, 90000);

  const std::vector<SeenFrame> seen = transformer->seen();
  ASSERT_GE(seen.size(), 20u);
  EXPECT_EQ(seen[0].keyFrame, true) << "the first frame is a key frame";
  for (const SeenFrame& frame : seen) {
    ASSERT_EQ(frame.payloadType, parameters.codecs[0].payload_type);
    ASSERT_EQ(frame.ssrc, sender->ssrc());
    ASSERT_TRUE(frame.keyFrame.has_value());
    ASSERT_EQ(frame.mimeType, "video/" + std::string(GetParam()));
  }
  ExpectRising(seen, 0);
}

INSTANTIATE_TEST_SUITE_P(Codecs, VideoTransformerTest, ::testing::Values("VP8", "VP9", "H264"),
                         [](const auto& info) { return std::string(info.param); });

TEST(FrameTransformerTest, FramesKeepTheTimeTheyWereEncodedAtHoweverLateTheyComeBack) {
  MediaPair pair;
  auto sender = pair.AddVideo(pair.a, "camera-a", "stream-a");
  // Two frames back at once: stamped on their return they would share a
  // time.
  sender->SetEncoderToPacketizerFrameTransformer(rtc::make_ref_counted<RecordingTransformer>(Mode::kPairs));
  pair.Negotiate(pair.a);
  ASSERT_TRUE(pair.WaitConnected());
  auto track = remoteTrack(pair.b, cricket::MEDIA_TYPE_VIDEO);
  ASSERT_NE(track, nullptr);
  RtpTimeSink sink;
  static_cast<VideoTrackInterface*>(track.get())->AddOrUpdateSink(&sink, rtc::VideoSinkWants());
  EXPECT_TRUE(WaitUntil([&] { return sink.times().size() >= 30; })) << "no video through the transformer";
  static_cast<VideoTrackInterface*>(track.get())->RemoveSink(&sink);
  const std::vector<uint32_t> times = sink.times();
  // No two encodes are a millisecond (90 ticks) apart.
  size_t close = 0;
  for (size_t i = 1; i < times.size(); ++i) {
    if (static_cast<int32_t>(times[i] - times[i - 1]) < 90) ++close;
  }
  EXPECT_LE(close, times.size() / 10) << "frames took the time of their return";
}

TEST(FrameTransformerTest, DroppingStopsVideoAndUninstallingRestoresIt) {
  MediaPair pair;
  auto sender = pair.AddVideo(pair.a, "camera-a", "stream-a");
  pair.Negotiate(pair.a);
  ASSERT_TRUE(pair.WaitConnected());
  auto track = remoteTrack(pair.b, cricket::MEDIA_TYPE_VIDEO);
  FramesAttached attached(track);
  ASSERT_TRUE(WaitUntil([&] { return attached.sink.frames() >= 5; }));

  auto dropper = rtc::make_ref_counted<RecordingTransformer>(Mode::kDrop);
  sender->SetEncoderToPacketizerFrameTransformer(dropper);
  // Frames already on the way may still land; after that nothing does.
  ASSERT_TRUE(WaitUntil([&] { return dropper->frames() >= 10; }));
  const int stalled = attached.sink.frames();
  ASSERT_TRUE(WaitUntil([&] { return dropper->frames() >= 30; }));
  EXPECT_LE(attached.sink.frames(), stalled + 2) << "frames got past a dropping transformer";

  sender->SetEncoderToPacketizerFrameTransformer(nullptr);
  EXPECT_EQ(dropper->unregistrations(), 1);
  // The decoder lost its reference: a fresh key frame restarts it.
  static_cast<VideoTrackInterface*>(track.get())->RequestRefreshFrame();
  EXPECT_TRUE(WaitUntil([&] { return attached.sink.frames() >= stalled + 10; })) << "video did not come back";
  const size_t dropped = dropper->frames();
  EXPECT_TRUE(WaitUntil([&] { return attached.sink.frames() >= stalled + 20; }));
  EXPECT_EQ(dropper->frames(), dropped) << "an uninstalled transformer still got frames";
}

TEST(FrameTransformerTest, HeldFramesReturnedAfterTheSendersAreGoneAreDropped) {
  auto audioHolder = rtc::make_ref_counted<RecordingTransformer>(Mode::kHold);
  auto videoHolder = rtc::make_ref_counted<RecordingTransformer>(Mode::kHold);
  {
    MediaPair pair;
    auto audio = pair.AddAudio(pair.a, "mic-a", "stream-a");
    auto video = pair.AddVideo(pair.a, "camera-a", "stream-a");
    audio->SetEncoderToPacketizerFrameTransformer(audioHolder);
    video->SetEncoderToPacketizerFrameTransformer(videoHolder);
    pair.Negotiate(pair.a);
    ASSERT_TRUE(pair.WaitConnected());
    ASSERT_TRUE(WaitUntil([&] { return audioHolder->held() >= 20 && videoHolder->held() >= 5; }));
    // Removing the track stops the frames but keeps the transformer.
    ASSERT_TRUE(pair.a.pc->RemoveTrackOrError(audio).ok());
    EXPECT_EQ(audioHolder->unregistrations(), 0);
  }
  // Closing the peer connection stopped both senders.
  EXPECT_EQ(audioHolder->unregistrations(), 1);
  EXPECT_EQ(videoHolder->unregistrations(), 1);
  EXPECT_TRUE(audioHolder->registeredSsrcs().empty());
  const size_t audioFrames = audioHolder->frames();
  const size_t videoFrames = videoHolder->frames();
  audioHolder->releaseHeld();
  videoHolder->releaseHeld();
  EXPECT_EQ(audioHolder->frames(), audioFrames);
  EXPECT_EQ(videoHolder->frames(), videoFrames);
}

}  // namespace
}  // namespace webrtc::test
