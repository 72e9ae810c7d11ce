#pragma once

// Two peer connections with media in one process over 127.0.0.1, each from
// a factory of its own so that each side's encoders can be watched: an
// encoder factory that records what its encoders are told and produce, a
// video source and an audio source fed by feeder threads at real-time pace,
// sinks that record what the remote tracks deliver, and an observer that
// records OnTrack/OnAddTrack. Test thread drives; every wait is on a
// condition with a generous time-out.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "api/media_stream_interface.h"
#include "api/video/video_frame.h"
#include "api/video_codecs/video_encoder_factory.h"
#include "media/base/adapted_video_track_source.h"
#include "peer_connection_test_support.h"

namespace webrtc::test {

// What the encoders of one RecordingEncoderFactory were told and made.
struct EncoderLog {
  std::atomic<int> encoders{0};
  std::atomic<int> encodes{0};
  std::atomic<int> keyFrameRequests{0};  // Encode calls asking for a key frame
  std::atomic<int> keyFrames{0};         // key frames produced
  std::atomic<int> encodesWhilePaused{0};
  std::atomic<int> pauses{0};            // SetRates with a zero target
  std::atomic<int64_t> lastTargetBps{-1};
  std::atomic<int> frameDropping{-1};    // as the last InitEncode said
};

// Our builtin encoders for one codec only (by name), each wrapped so that
// the log sees it.
class RecordingEncoderFactory : public VideoEncoderFactory {
public:
  RecordingEncoderFactory(std::string codec, std::shared_ptr<EncoderLog> log);
  std::vector<SdpVideoFormat> GetSupportedFormats() const override;
  std::unique_ptr<VideoEncoder> CreateVideoEncoder(const SdpVideoFormat& format) override;

private:
  const std::string m_codec;
  const std::shared_ptr<EncoderLog> m_log;
  std::unique_ptr<VideoEncoderFactory> m_builtin;
};

// A camera stand-in: the feeder pushes frames through the adapted source.
class TestVideoSource : public rtc::AdaptedVideoTrackSource {
public:
  void deliver(const VideoFrame& frame) { OnFrame(frame); }
};

// Pushes width x height frames with a moving picture into a source at about
// 30 frames a second until destroyed.
class VideoFeeder {
public:
  VideoFeeder(rtc::scoped_refptr<TestVideoSource> source, int width, int height);
  ~VideoFeeder();
  int framesPushed() const { return m_pushed.load(); }

private:
  const rtc::scoped_refptr<TestVideoSource> m_source;
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_pushed{0};
  std::thread m_thread;
};

// Pushes a 440 Hz sine at 48 kHz mono, 10 ms at a time, into a local audio
// source until destroyed.
class AudioFeeder {
public:
  static constexpr double kFrequencyHz = 440.0;
  explicit AudioFeeder(rtc::scoped_refptr<AudioSourceInterface> source);
  ~AudioFeeder();
  int chunksPushed() const { return m_pushed.load(); }

private:
  const rtc::scoped_refptr<AudioSourceInterface> m_source;
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_pushed{0};
  std::thread m_thread;
};

// Records the frames a remote video track delivers.
class FrameSink : public rtc::VideoSinkInterface<VideoFrame> {
public:
  void OnFrame(const VideoFrame& frame) override;
  int frames() const;
  int width() const;
  int height() const;
  RtpPacketInfos lastPackets() const;
  // The mean luma of the last frame (0..255).
  double lastLuma() const;

private:
  mutable std::mutex m_mutex;
  double m_luma = 0;
  int m_frames = 0;
  int m_width = 0;
  int m_height = 0;
  RtpPacketInfos m_packets;
};

// Records the PCM a remote audio track delivers: the last second, mixed to
// mono.
class PcmSink : public AudioTrackSinkInterface {
public:
  void OnData(const void* audio_data, int bits_per_sample, int sample_rate, size_t number_of_channels,
              size_t number_of_frames) override;
  int chunks() const;
  int sampleRate() const;
  size_t framesPerChunk() const;
  std::vector<int16_t> lastSecond() const;

private:
  mutable std::mutex m_mutex;
  int m_chunks = 0;
  int m_sampleRate = 0;
  size_t m_frames = 0;
  std::vector<int16_t> m_samples;
};

// RecordingObserver plus the tracks the far side added.
class MediaObserver : public RecordingObserver {
public:
  explicit MediaObserver(rtc::Thread* signaling) : RecordingObserver(signaling), m_thread(signaling) {}
  void OnTrack(rtc::scoped_refptr<RtpTransceiverInterface> transceiver) override;
  void OnAddTrack(rtc::scoped_refptr<RtpReceiverInterface> receiver,
                  const std::vector<rtc::scoped_refptr<MediaStreamInterface>>& streams) override;

  struct Added {
    rtc::scoped_refptr<RtpReceiverInterface> receiver;
    std::vector<std::string> streamIds;
  };
  std::vector<Added> added() const;
  int tracks() const;  // OnTrack calls
  void OnRemoveTrack(rtc::scoped_refptr<RtpReceiverInterface> receiver) override;
  int removedTracks() const;
  // The receiver of the first added track of that kind, once there is one.
  rtc::scoped_refptr<RtpReceiverInterface> receiverOf(cricket::MediaType kind) const;

private:
  rtc::Thread* const m_thread;
  mutable std::mutex m_trackMutex;
  std::vector<Added> m_added;
  int m_tracks = 0;
  int m_removed = 0;
};

struct MediaPeer : Peer {
  MediaObserver* media = nullptr;  // the observer, typed
  rtc::scoped_refptr<PeerConnectionFactoryInterface> factory;
  std::shared_ptr<EncoderLog> encoderLog = std::make_shared<EncoderLog>();
};

class MediaPair {
public:
  // Both sides encode video with `codec` only.
  explicit MediaPair(const std::string& codec = "VP8");
  ~MediaPair();

  // Offer from `offerer`, answer from the other; candidates flow as they
  // come. `beforeAnswer` runs once the answerer has the offer, before it
  // answers (the callee adding its own tracks). Fails the test on any error.
  void Negotiate(MediaPeer& offerer, const std::function<void()>& beforeAnswer = {});
  bool WaitConnected();
  MediaPeer& other(MediaPeer& peer) { return &peer == &a ? b : a; }
  rtc::Thread* signaling() const { return m_signaling.get(); }

  // A video track of a new test source (fed by a new feeder) added to
  // `peer` under stream id `stream`.
  rtc::scoped_refptr<RtpSenderInterface> AddVideo(MediaPeer& peer, const std::string& id, const std::string& stream,
                                                  const std::vector<RtpEncodingParameters>& encodings = {});
  rtc::scoped_refptr<RtpSenderInterface> AddAudio(MediaPeer& peer, const std::string& id, const std::string& stream);

  // The feeder of the video track added last.
  VideoFeeder& lastVideoFeeder() { return *m_videoFeeders.back(); }

  MediaPeer a;
  MediaPeer b;

private:
  void forward(MediaPeer& to, const IceCandidateInterface& candidate);
  void flushPending(MediaPeer& peer);

  std::unique_ptr<rtc::Thread> m_signaling;
  std::vector<std::unique_ptr<VideoFeeder>> m_videoFeeders;
  std::vector<std::unique_ptr<AudioFeeder>> m_audioFeeders;
  std::vector<rtc::scoped_refptr<MediaStreamTrackInterface>> m_tracks;
};

}  // namespace webrtc::test
