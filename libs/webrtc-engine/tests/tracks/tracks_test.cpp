// Notifier, tracks over their sources, streams and audio options.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "api/audio_options.h"
#include "api/make_ref_counted.h"
#include "api/notifier.h"
#include "media/base/adapted_video_track_source.h"
#include "pc/audio_track.h"
#include "pc/local_audio_source.h"
#include "pc/media_stream.h"
#include "pc/video_track.h"
#include "track_test_support.h"
#include "tracks/remote_audio_source.h"
#include "tracks/remote_video_source.h"

namespace {

using tracks_test::AudioRecorder;
using tracks_test::FrameRecorder;
using tracks_test::isBlack;
using tracks_test::makeFrame;

class Observer : public webrtc::ObserverInterface {
public:
  explicit Observer(std::function<void()> action = {}) : m_action(std::move(action)) {}
  void OnChanged() override {
    ++calls;
    if (m_action) m_action();
  }
  int calls = 0;

private:
  std::function<void()> m_action;
};

rtc::scoped_refptr<webrtc::AudioTrack> makeAudioTrack(const std::string& id) {
  return webrtc::AudioTrack::Create(id, webrtc::LocalAudioSource::Create(nullptr));
}

// A stream is the simplest thing with a notifier; adding a track fires it.
TEST(NotifierTest, ObserversMayUnregisterDuringANotification) {
  auto stream = webrtc::MediaStream::Create("stream");
  Observer secondObserver;
  Observer* second = &secondObserver;
  Observer fourthObserver;
  Observer* fourth = &fourthObserver;
  Observer late;
  // The first takes the second off the list; the third takes itself off
  // and adds `late`, which must wait for the next change.
  Observer first([&] { stream->UnregisterObserver(second); });
  Observer third([&] {
    stream->UnregisterObserver(&third);
    stream->RegisterObserver(&late);
  });
  stream->RegisterObserver(&first);
  stream->RegisterObserver(second);
  stream->RegisterObserver(&third);
  stream->RegisterObserver(fourth);
  stream->RegisterObserver(fourth);  // once is enough

  ASSERT_TRUE(stream->AddTrack(makeAudioTrack("a1")));
  EXPECT_EQ(first.calls, 1);
  EXPECT_EQ(second->calls, 0);
  EXPECT_EQ(third.calls, 1);
  EXPECT_EQ(fourth->calls, 1);
  EXPECT_EQ(late.calls, 0);

  ASSERT_TRUE(stream->AddTrack(makeAudioTrack("a2")));
  EXPECT_EQ(first.calls, 2);
  EXPECT_EQ(third.calls, 1);
  EXPECT_EQ(fourth->calls, 2);
  EXPECT_EQ(late.calls, 1);

  stream->UnregisterObserver(&first);
  stream->UnregisterObserver(fourth);
  stream->UnregisterObserver(&late);
  ASSERT_TRUE(stream->AddTrack(makeAudioTrack("a3")));
  EXPECT_EQ(first.calls, 2);
}

TEST(MediaStreamTest, AddFindRemoveTracks) {
  auto stream = webrtc::MediaStream::Create("pat-3");
  EXPECT_EQ(stream->id(), "pat-3");
  auto audio = makeAudioTrack("audio-1");
  auto video = webrtc::VideoTrack::Create("video-1", webrtc_engine::RemoteVideoSource::Create(), nullptr);
  ASSERT_NE(video, nullptr);
  Observer observer;
  stream->RegisterObserver(&observer);

  EXPECT_TRUE(stream->AddTrack(audio));
  EXPECT_TRUE(stream->AddTrack(video));
  EXPECT_FALSE(stream->AddTrack(makeAudioTrack("audio-1")));  // the id is taken
  EXPECT_FALSE(stream->AddTrack(rtc::scoped_refptr<webrtc::AudioTrackInterface>()));
  EXPECT_EQ(observer.calls, 2);
  EXPECT_EQ(stream->FindAudioTrack("audio-1").get(), audio.get());
  EXPECT_EQ(stream->FindVideoTrack("video-1").get(), video.get());
  EXPECT_EQ(stream->FindVideoTrack("audio-1"), nullptr);
  EXPECT_EQ(stream->GetAudioTracks().size(), 1u);
  EXPECT_EQ(stream->GetVideoTracks().size(), 1u);

  EXPECT_TRUE(stream->RemoveTrack(audio));
  EXPECT_FALSE(stream->RemoveTrack(audio));
  EXPECT_EQ(stream->FindAudioTrack("audio-1"), nullptr);
  EXPECT_EQ(observer.calls, 3);
  stream->UnregisterObserver(&observer);
}

class TestCameraSource : public rtc::AdaptedVideoTrackSource {
public:
  void capture(const webrtc::VideoFrame& frame) { OnFrame(frame); }
};

TEST(VideoTrackTest, DisabledTrackGivesBlackFramesOfTheSameSize) {
  auto source = rtc::make_ref_counted<TestCameraSource>();
  auto track = webrtc::VideoTrack::Create("video-self", source, nullptr);
  ASSERT_NE(track, nullptr);
  EXPECT_EQ(track->kind(), webrtc::MediaStreamTrackInterface::kVideoKind);
  EXPECT_EQ(track->id(), "video-self");
  EXPECT_EQ(track->GetSource(), source.get());
  EXPECT_EQ(track->state(), webrtc::MediaStreamTrackInterface::kLive);

  Observer observer;
  track->RegisterObserver(&observer);
  FrameRecorder sink;
  FrameRecorder wantsBlackAnyway;
  rtc::VideoSinkWants blackWants;
  blackWants.black_frames = true;
  track->AddOrUpdateSink(&sink, rtc::VideoSinkWants{});
  track->AddOrUpdateSink(&wantsBlackAnyway, blackWants);

  source->capture(makeFrame(64, 48, 1));
  EXPECT_FALSE(track->set_enabled(true));  // already on: no change, no event
  EXPECT_EQ(observer.calls, 0);
  EXPECT_TRUE(track->set_enabled(false));
  EXPECT_EQ(observer.calls, 1);
  EXPECT_FALSE(track->enabled());
  source->capture(makeFrame(64, 48, 2));
  // A sink attached while the track is off gets black too.
  FrameRecorder late;
  track->AddOrUpdateSink(&late, rtc::VideoSinkWants{});
  source->capture(makeFrame(32, 16, 3));
  EXPECT_TRUE(track->set_enabled(true));
  source->capture(makeFrame(32, 16, 4));

  const std::vector<webrtc::VideoFrame> frames = sink.frames();
  ASSERT_EQ(frames.size(), 4u);
  EXPECT_FALSE(isBlack(frames[0]));
  EXPECT_TRUE(isBlack(frames[1]));
  EXPECT_EQ(frames[1].width(), 64);
  EXPECT_EQ(frames[1].timestamp_us(), 2);
  EXPECT_TRUE(isBlack(frames[2]));
  EXPECT_EQ(frames[2].width(), 32);
  EXPECT_FALSE(isBlack(frames[3]));
  ASSERT_EQ(late.count(), 2u);
  EXPECT_TRUE(isBlack(late.frames()[0]));
  EXPECT_FALSE(isBlack(late.frames()[1]));
  // The sink's own wish for black survives the track being switched back on.
  for (const webrtc::VideoFrame& frame : wantsBlackAnyway.frames()) EXPECT_TRUE(isBlack(frame));

  track->RemoveSink(&sink);
  source->capture(makeFrame(32, 16, 5));
  EXPECT_EQ(sink.count(), 4u);
  track->UnregisterObserver(&observer);
}

TEST(VideoTrackTest, DestroyedTrackLeavesNoSinkOnTheSource) {
  auto source = rtc::make_ref_counted<TestCameraSource>();
  FrameRecorder sink;
  {
    auto track = webrtc::VideoTrack::Create("video", source, nullptr);
    track->AddOrUpdateSink(&sink, rtc::VideoSinkWants{});
  }
  source->capture(makeFrame(16, 16));
  EXPECT_EQ(sink.count(), 0u);
  EXPECT_EQ(webrtc::VideoTrack::Create("video", nullptr, nullptr), nullptr);
}

TEST(VideoTrackTest, TrackStateFollowsTheSource) {
  auto source = webrtc_engine::RemoteVideoSource::Create();
  auto track = webrtc::VideoTrack::Create("video-pat-1", source, nullptr);
  Observer observer;
  track->RegisterObserver(&observer);
  source->setState(webrtc::MediaSourceInterface::kMuted);
  EXPECT_EQ(track->state(), webrtc::MediaStreamTrackInterface::kLive);
  source->setState(webrtc::MediaSourceInterface::kEnded);
  EXPECT_EQ(track->state(), webrtc::MediaStreamTrackInterface::kEnded);
  EXPECT_EQ(observer.calls, 1);
  track->UnregisterObserver(&observer);
}

TEST(AudioTrackTest, DisabledTrackGivesNothingAndSinksGoThroughTheSource) {
  auto source = webrtc::LocalAudioSource::Create(nullptr);
  auto track = webrtc::AudioTrack::Create("audio-self", source);
  ASSERT_NE(track, nullptr);
  EXPECT_EQ(track->kind(), webrtc::MediaStreamTrackInterface::kAudioKind);
  EXPECT_EQ(track->GetSource(), source.get());
  EXPECT_FALSE(source->has_sinks());

  AudioRecorder sink;
  track->AddSink(&sink);
  track->AddSink(&sink);
  EXPECT_TRUE(source->has_sinks());
  const std::vector<int16_t> pcm(480, 1000);
  EXPECT_TRUE(source->OnCapturedAudio(pcm.data(), 48000, 1, 480, 1234));
  EXPECT_TRUE(track->set_enabled(false));
  EXPECT_TRUE(source->OnCapturedAudio(pcm.data(), 48000, 1, 480, 1244));
  EXPECT_TRUE(track->set_enabled(true));
  EXPECT_TRUE(source->OnCapturedAudio(pcm.data(), 48000, 1, 480, 1254));

  const std::vector<tracks_test::AudioChunk> chunks = sink.chunks();
  ASSERT_EQ(chunks.size(), 2u);  // one each side of the gap, none doubled
  EXPECT_EQ(chunks[0].captureTimeMs, 1234);
  EXPECT_EQ(chunks[1].captureTimeMs, 1254);
  EXPECT_EQ(chunks[0].bitsPerSample, 16);
  EXPECT_EQ(chunks[0].samples, pcm);

  track->RemoveSink(&sink);
  EXPECT_FALSE(source->has_sinks());
  EXPECT_TRUE(source->OnCapturedAudio(pcm.data(), 48000, 1, 480));
  EXPECT_EQ(sink.count(), 2u);
}

TEST(AudioTrackTest, TrackStateFollowsTheSourceBothWays) {
  auto source = webrtc_engine::RemoteAudioSource::Create();
  source->setState(webrtc::MediaSourceInterface::kEnded);
  auto track = webrtc::AudioTrack::Create("audio-share", source);
  EXPECT_EQ(track->state(), webrtc::MediaStreamTrackInterface::kEnded);
  source->setState(webrtc::MediaSourceInterface::kLive);
  EXPECT_EQ(track->state(), webrtc::MediaStreamTrackInterface::kLive);
  EXPECT_EQ(webrtc::AudioTrack::Create("x", nullptr), nullptr);
}

TEST(LocalAudioSourceTest, KeepsOptionsAndRejectsMalformedChunks) {
  cricket::AudioOptions options;
  options.echo_cancellation = true;
  options.audio_jitter_buffer_max_packets = 50;
  auto source = webrtc::LocalAudioSource::Create(&options);
  EXPECT_EQ(source->options(), options);
  EXPECT_EQ(source->state(), webrtc::MediaSourceInterface::kLive);
  EXPECT_FALSE(source->remote());
  EXPECT_EQ(webrtc::LocalAudioSource::Create(nullptr)->options(), cricket::AudioOptions{});

  AudioRecorder sink;
  source->AddSink(&sink);
  const std::vector<int16_t> pcm(960, 7);
  EXPECT_FALSE(source->OnCapturedAudio(nullptr, 48000, 1, 480));
  EXPECT_FALSE(source->OnCapturedAudio(pcm.data(), 0, 1, 480));
  EXPECT_FALSE(source->OnCapturedAudio(pcm.data(), 48000, 0, 480));
  EXPECT_FALSE(source->OnCapturedAudio(pcm.data(), 48000, 9, 10));
  EXPECT_FALSE(source->OnCapturedAudio(pcm.data(), 48000, 2, 0));
  EXPECT_EQ(sink.count(), 0u);
  EXPECT_TRUE(source->OnCapturedAudio(pcm.data(), 48000, 2, 480));
  EXPECT_EQ(sink.count(), 1u);
  source->RemoveSink(&sink);
}

TEST(AudioOptionsTest, SetAllAndToString) {
  cricket::AudioOptions options;
  EXPECT_EQ(options.ToString(), "AudioOptions {}");
  options.echo_cancellation = true;
  options.noise_suppression = false;
  cricket::AudioOptions change;
  change.noise_suppression = true;
  change.tx_agc_target_dbov = 3;
  change.init_recording_on_send = false;
  options.SetAll(change);
  EXPECT_EQ(options.ToString(),
            "AudioOptions {echo_cancellation: true, noise_suppression: true, tx_agc_target_dbov: 3, "
            "init_recording_on_send: false}");
  EXPECT_NE(options, change);
  change.echo_cancellation = true;
  EXPECT_EQ(options, change);
}

}  // namespace
