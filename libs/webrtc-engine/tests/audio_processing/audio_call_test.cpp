// A tone "captured" by peer A's test device reaches peer B's speaker: two
// factories built with CreateModularPeerConnectionFactory, each with its own
// test device (paced in real time) and audio processing module, and two
// real peer connections over 127.0.0.1 with Opus in between.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "api/audio/audio_mixer.h"
#include "api/call/call_factory_interface.h"
#include "api/create_peerconnection_factory.h"
#include "api/make_ref_counted.h"
#include "api/peer_connection_interface.h"
#include "api/rtc_event_log/rtc_event_log_factory.h"
#include "api/task_queue/default_task_queue_factory.h"
#include "api/transport/field_trial_based_config.h"
#include "call/audio_send_stream_filter.h"
#include "media/base/media_engine.h"
#include "media/engine/webrtc_video_engine.h"
#include "media/engine/webrtc_voice_engine.h"
#include "modules/audio_device/include/test_audio_device_module.h"
#include "modules/audio_processing/include/audio_processing.h"
#include "peer_connection_test_support.h"
#include "rtc_base/thread.h"

namespace webrtc::test {
namespace {

constexpr double kToneHz = 440.0;
constexpr int kRate = 48000;

// How much of the last 100 ms of `played` is a tone near kToneHz: its level
// and its zero crossings per second.
struct ToneCheck {
  double rms = 0.0;
  double crossingsPerSecond = 0.0;
};

ToneCheck lastTenthOf(const std::vector<int16_t>& played, size_t channels) {
  ToneCheck check;
  const size_t frames = kRate / 10;
  if (channels == 0 || played.size() < frames * channels) return check;
  const size_t start = played.size() / channels - frames;
  double energy = 0.0;
  int crossings = 0;
  int16_t previous = played[start * channels];
  for (size_t i = start; i < start + frames; ++i) {
    const int16_t sample = played[i * channels];
    energy += static_cast<double>(sample) * sample;
    if ((previous < 0) != (sample < 0)) ++crossings;
    previous = sample;
  }
  check.rms = std::sqrt(energy / static_cast<double>(frames));
  check.crossingsPerSecond = crossings * 10.0;
  return check;
}

struct Side {
  rtc::scoped_refptr<TestAudioDeviceModule> adm;
  rtc::scoped_refptr<PeerConnectionFactoryInterface> factory;
  std::unique_ptr<RecordingObserver> observer;
  rtc::scoped_refptr<PeerConnectionInterface> pc;
  std::vector<std::unique_ptr<IceCandidateInterface>> pending;
};

// One call: its threads, two sides, and the tear-down in the order the call
// core uses.
class AudioCall {
public:
  AudioCall() {
    m_signaling = rtc::Thread::Create();
    m_signaling->Start();
    m_worker = rtc::Thread::Create();
    m_worker->Start();
  }

  ~AudioCall() {
    for (Side* side : {&m_a, &m_b}) {
      if (side->pc) side->pc->Close();
    }
    m_signaling->BlockingCall([this] {
      m_a.pending.clear();
      m_b.pending.clear();
    });
    for (Side* side : {&m_a, &m_b}) {
      side->pc = nullptr;
      side->factory = nullptr;
      side->adm = nullptr;
    }
    m_worker->Stop();
    m_signaling->Stop();
  }

  // Runs A (microphone playing `tone`) to B; true once B's speaker plays it.
  bool run(ToneCheck& check);
  // Runs A, built from a media engine whose voice engine has `filter`, to B
  // and returns what B's speaker plays once a second of the call is heard.
  ToneCheck runThroughMediaEngine(rtc::scoped_refptr<AudioSendStreamFilter> filter);

  bool makeSide(Side& side, TestAudioDeviceModule::Generator signal,
                rtc::scoped_refptr<AudioSendStreamFilter> filter = nullptr) {
    TestAudioDeviceModule::Config config;
    config.pacing = TestAudioDeviceModule::Pacing::kRealTime;
    side.adm = TestAudioDeviceModule::Create(config);
    side.adm->SetCaptureSignal(std::move(signal));

    AudioProcessing::Config apmConfig;
    apmConfig.high_pass_filter.enabled = true;
    apmConfig.echo_canceller.enabled = true;
    auto apm = AudioProcessingBuilder().Create();
    if (!apm) return false;
    apm->ApplyConfig(apmConfig);

    PeerConnectionFactoryDependencies deps;
    deps.signaling_thread = m_signaling.get();
    deps.worker_thread = m_worker.get();
    deps.network_thread = m_worker.get();
    deps.task_queue_factory = CreateDefaultTaskQueueFactory();
    if (filter) {
      // As the call core assembles it: the audio parts inside the engines.
      auto voice = std::make_unique<cricket::WebRtcVoiceEngine>(
          deps.task_queue_factory.get(), side.adm.get(), nullptr, nullptr, nullptr, apm, nullptr, filter, m_trials);
      auto video = std::make_unique<cricket::WebRtcVideoEngine>(nullptr, nullptr, m_trials);
      deps.media_engine = std::make_unique<cricket::CompositeMediaEngine>(std::move(voice), std::move(video));
      deps.call_factory = CreateCallFactory();
      deps.event_log_factory = std::make_unique<RtcEventLogFactory>(deps.task_queue_factory.get());
    } else {
      deps.adm = side.adm;
      deps.audio_processing = apm;
    }
    side.factory = CreateModularPeerConnectionFactory(std::move(deps));
    if (!side.factory) return false;
    PeerConnectionFactoryInterface::Options options;
    options.network_ignore_mask =
        rtc::ADAPTER_TYPE_ETHERNET | rtc::ADAPTER_TYPE_WIFI | rtc::ADAPTER_TYPE_CELLULAR | rtc::ADAPTER_TYPE_VPN;
    side.factory->SetOptions(options);

    side.observer = std::make_unique<RecordingObserver>(m_signaling.get());
    Side* far = &side == &m_a ? &m_b : &m_a;
    side.observer->candidateSink = [far](const IceCandidateInterface& candidate) { forward(*far, candidate); };
    auto created = side.factory->CreatePeerConnectionOrError(LoopbackConfiguration(),
                                                             PeerConnectionDependencies(side.observer.get()));
    if (!created.ok()) return false;
    side.pc = created.MoveValue();
    return true;
  }

  // Signaling thread.
  static void forward(Side& to, const IceCandidateInterface& candidate) {
    std::string text;
    candidate.ToString(&text);
    SdpParseError error;
    std::unique_ptr<IceCandidateInterface> copy(
        CreateIceCandidate(candidate.sdp_mid(), candidate.sdp_mline_index(), text, &error));
    ASSERT_NE(copy, nullptr) << error.description;
    if (!to.pc || to.pc->remote_description() == nullptr) {
      to.pending.push_back(std::move(copy));
      return;
    }
    to.pc->AddIceCandidate(std::move(copy), [](RTCError result) { EXPECT_TRUE(result.ok()) << result.message(); });
  }

  void flush(Side& side) {
    m_signaling->BlockingCall([&side] {
      auto pending = std::move(side.pending);
      side.pending.clear();
      for (auto& candidate : pending) {
        side.pc->AddIceCandidate(std::move(candidate),
                                 [](RTCError result) { EXPECT_TRUE(result.ok()) << result.message(); });
      }
    });
  }

  void negotiate() {
    auto offer = CreateOffer(m_signaling.get(), *m_a.pc);
    ASSERT_TRUE(offer.ok()) << offer.error().message();
    const std::string offerText = ToText(*offer.value());
    ASSERT_TRUE(SetLocal(m_signaling.get(), *m_a.pc, offer.MoveValue()).ok());
    SdpParseError error;
    ASSERT_TRUE(
        SetRemote(m_signaling.get(), *m_b.pc, CreateSessionDescription(SdpType::kOffer, offerText, &error)).ok());
    flush(m_b);
    auto answer = CreateAnswer(m_signaling.get(), *m_b.pc);
    ASSERT_TRUE(answer.ok()) << answer.error().message();
    const std::string answerText = ToText(*answer.value());
    ASSERT_TRUE(SetLocal(m_signaling.get(), *m_b.pc, answer.MoveValue()).ok());
    ASSERT_TRUE(
        SetRemote(m_signaling.get(), *m_a.pc, CreateSessionDescription(SdpType::kAnswer, answerText, &error)).ok());
    flush(m_a);
  }

private:
  const FieldTrialBasedConfig m_trials;
  std::unique_ptr<rtc::Thread> m_signaling;
  std::unique_ptr<rtc::Thread> m_worker;
  Side m_a;
  Side m_b;
};

bool AudioCall::run(ToneCheck& check) {
  if (!makeSide(m_a, TestAudioDeviceModule::SineTone(kToneHz, 8000))) return false;
  if (!makeSide(m_b, TestAudioDeviceModule::Silence())) return false;

  auto source = m_a.factory->CreateAudioSource(cricket::AudioOptions());
  auto track = m_a.factory->CreateAudioTrack("microphone", source.get());
  EXPECT_TRUE(m_a.pc->AddTrack(track, {"call"}).ok());
  // The microphone runs as soon as it has a source; B's speaker waits for a
  // remote track.
  EXPECT_TRUE(m_a.adm->Recording());
  EXPECT_FALSE(m_b.adm->Playing());

  negotiate();
  EXPECT_TRUE(WaitUntil([this] {
    return m_a.pc->peer_connection_state() == PeerConnectionInterface::PeerConnectionState::kConnected &&
           m_b.pc->peer_connection_state() == PeerConnectionInterface::PeerConnectionState::kConnected;
  }));
  EXPECT_TRUE(WaitUntil([this] { return m_b.adm->Playing(); }));
  EXPECT_GT(m_a.adm->CapturedChunks(), 0u);
  return WaitUntil([&] {
    check = lastTenthOf(m_b.adm->PlayedSamples(), m_b.adm->PlayedChannels());
    // A clear tone: loud, and crossing zero twice a period.
    return check.rms > 1000.0 && std::abs(check.crossingsPerSecond - 2 * kToneHz) < 60.0;
  });
}

ToneCheck AudioCall::runThroughMediaEngine(rtc::scoped_refptr<AudioSendStreamFilter> filter) {
  ToneCheck check;
  if (!makeSide(m_a, TestAudioDeviceModule::SineTone(kToneHz, 8000), filter)) return check;
  if (!makeSide(m_b, TestAudioDeviceModule::Silence())) return check;
  auto source = m_a.factory->CreateAudioSource(cricket::AudioOptions());
  auto track = m_a.factory->CreateAudioTrack("microphone", source.get());
  EXPECT_TRUE(m_a.pc->AddTrack(track, {"call"}).ok());
  EXPECT_TRUE(m_a.adm->Recording());
  negotiate();
  EXPECT_TRUE(WaitUntil([this] { return m_b.adm->Playing(); }));
  EXPECT_TRUE(WaitUntil([this] {
    return m_b.pc->peer_connection_state() == PeerConnectionInterface::PeerConnectionState::kConnected;
  }));
  // The tone when it comes; otherwise what B plays a second into the call.
  const size_t heard = m_b.adm->PlayedSamples().size();
  WaitUntil([&] {
    check = lastTenthOf(m_b.adm->PlayedSamples(), m_b.adm->PlayedChannels());
    return check.rms > 1000.0;
  }, 1s);
  EXPECT_TRUE(WaitUntil([&] { return m_b.adm->PlayedSamples().size() > heard + kRate * m_b.adm->PlayedChannels(); }));
  check = lastTenthOf(m_b.adm->PlayedSamples(), m_b.adm->PlayedChannels());
  return check;
}

// Lets the microphone through to the tracks it names; remembers whom it was
// asked about.
class TrackFilter : public AudioSendStreamFilter {
public:
  explicit TrackFilter(std::string allowed) : m_allowed(std::move(allowed)) {}
  bool accepts(AudioSendStream* stream) override {
    std::lock_guard lock(m_mutex);
    m_asked.push_back(stream->GetConfig().track_id);
    return stream->GetConfig().track_id == m_allowed;
  }
  std::vector<std::string> asked() const {
    std::lock_guard lock(m_mutex);
    return m_asked;
  }

private:
  const std::string m_allowed;
  mutable std::mutex m_mutex;
  std::vector<std::string> m_asked;
};

TEST(AudioCallTest, TheVoiceEnginesFilterDecidesWhichStreamsGetTheMicrophone) {
  for (const bool allowed : {true, false}) {
    SCOPED_TRACE(allowed ? "accepted" : "refused");
    auto filter = rtc::make_ref_counted<TrackFilter>(allowed ? "microphone" : "");
    ToneCheck check;
    {
      AudioCall call;
      check = call.runThroughMediaEngine(filter);
    }
    EXPECT_EQ(filter->asked(), std::vector<std::string>{"microphone"});
    if (allowed) {
      EXPECT_GT(check.rms, 1000.0);
    } else {
      // The stream is there but sends silence.
      EXPECT_LT(check.rms, 100.0);
    }
  }
}

TEST(AudioCallTest, ToneCapturedOnOneSideIsPlayedOnTheOther) {
  ToneCheck check;
  AudioCall call;
  EXPECT_TRUE(call.run(check)) << "rms " << check.rms << ", " << check.crossingsPerSecond << " crossings/s";
}

TEST(AudioCallTest, NoThreadOutlivesTheCall) {
  // The first call starts what GLib keeps for the whole process; count from
  // after it, once idle pool threads have wound down.
  ToneCheck check;
  {
    AudioCall call;
    EXPECT_TRUE(call.run(check));
  }
  int baseline = CountThreads();
  WaitUntil(
      [&] {
        baseline = std::min(baseline, CountThreads());
        return false;
      },
      300ms);
  {
    AudioCall call;
    EXPECT_TRUE(call.run(check));
  }
  EXPECT_TRUE(WaitUntil([&] { return CountThreads() <= baseline; }))
      << "threads: " << CountThreads() << ", before: " << baseline;
}

}  // namespace
}  // namespace webrtc::test
