#pragma once

// Media tracks and streams as the call core sees them: local and remote
// audio and video tracks, their sources, the sinks that take their audio and
// frames, and the streams that group tracks under one id. The engine
// implements them and hands them out through rtc::scoped_refptr; tracks are
// switched on and off on the signaling thread, sinks are called on media
// threads.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "absl/types/optional.h"
#include "api/ref_count.h"
#include "api/scoped_refptr.h"
#include "api/video/video_sink_interface.h"
#include "api/video/video_source_interface.h"

namespace webrtc {

class VideoFrame;

// Told that the object it watches changed.
class ObserverInterface {
public:
  virtual void OnChanged() = 0;

protected:
  virtual ~ObserverInterface() = default;
};

class NotifierInterface {
public:
  virtual void RegisterObserver(ObserverInterface* observer) = 0;
  virtual void UnregisterObserver(ObserverInterface* observer) = 0;

protected:
  virtual ~NotifierInterface() = default;
};

// Where a track's media comes from.
class MediaSourceInterface : public rtc::RefCountInterface, public NotifierInterface {
public:
  enum SourceState { kInitializing, kLive, kEnded, kMuted };

  virtual SourceState state() const = 0;
  // True for a source fed by a peer.
  virtual bool remote() const = 0;

protected:
  ~MediaSourceInterface() override = default;
};

class MediaStreamTrackInterface : public rtc::RefCountInterface, public NotifierInterface {
public:
  enum TrackState { kLive, kEnded };

  static constexpr char kAudioKind[] = "audio";
  static constexpr char kVideoKind[] = "video";

  // kAudioKind or kVideoKind.
  virtual std::string kind() const = 0;
  virtual std::string id() const = 0;
  // A disabled track sends silence or black frames.
  virtual bool enabled() const = 0;
  // True when the value changed.
  virtual bool set_enabled(bool enable) = 0;
  virtual TrackState state() const = 0;

protected:
  ~MediaStreamTrackInterface() override = default;
};

// Takes the audio of a track: interleaved samples, `bits_per_sample` wide.
class AudioTrackSinkInterface {
public:
  virtual void OnData(const void* audio_data, int bits_per_sample, int sample_rate, size_t number_of_channels,
                      size_t number_of_frames) = 0;
  // The same with the capture time of the audio at its origin, when the
  // sender stated one.
  virtual void OnData(const void* audio_data, int bits_per_sample, int sample_rate, size_t number_of_channels,
                      size_t number_of_frames, absl::optional<int64_t> absolute_capture_timestamp_ms) {
    (void)absolute_capture_timestamp_ms;
    OnData(audio_data, bits_per_sample, sample_rate, number_of_channels, number_of_frames);
  }
  // The channel count the sink wants, -1 for whatever comes.
  virtual int NumPreferredChannels() const { return -1; }

protected:
  virtual ~AudioTrackSinkInterface() = default;
};

class AudioSourceInterface : public MediaSourceInterface {
public:
  class AudioObserver {
  public:
    virtual void OnSetVolume(double volume) = 0;

  protected:
    virtual ~AudioObserver() = default;
  };

  // 0 to 10; only remote sources honour it.
  virtual void SetVolume(double volume) { (void)volume; }
  virtual void RegisterAudioObserver(AudioObserver* observer) { (void)observer; }
  virtual void UnregisterAudioObserver(AudioObserver* observer) { (void)observer; }

  virtual void AddSink(AudioTrackSinkInterface* sink) { (void)sink; }
  virtual void RemoveSink(AudioTrackSinkInterface* sink) { (void)sink; }

protected:
  ~AudioSourceInterface() override = default;
};

class AudioTrackInterface : public MediaStreamTrackInterface {
public:
  virtual AudioSourceInterface* GetSource() const = 0;
  virtual void AddSink(AudioTrackSinkInterface* sink) = 0;
  virtual void RemoveSink(AudioTrackSinkInterface* sink) = 0;

protected:
  ~AudioTrackInterface() override = default;
};

// A source of video frames with the hints the encoder takes from it.
class VideoTrackSourceInterface : public MediaSourceInterface, public rtc::VideoSourceInterface<VideoFrame> {
public:
  virtual bool is_screencast() const = 0;
  // Unset leaves the choice to the encoder.
  virtual absl::optional<bool> needs_denoising() const = 0;
  // The frame rates the sinks can take.
  virtual void ProcessConstraints(const VideoTrackSourceConstraints& constraints) { (void)constraints; }

protected:
  ~VideoTrackSourceInterface() override = default;
};

class VideoTrackInterface : public MediaStreamTrackInterface, public rtc::VideoSourceInterface<VideoFrame> {
public:
  enum class ContentHint { kNone, kFluid, kDetailed, kText };

  virtual VideoTrackSourceInterface* GetSource() const = 0;
  virtual ContentHint content_hint() const { return ContentHint::kNone; }
  virtual void set_content_hint(ContentHint hint) { (void)hint; }

protected:
  ~VideoTrackInterface() override = default;
};

using AudioTrackVector = std::vector<rtc::scoped_refptr<AudioTrackInterface>>;
using VideoTrackVector = std::vector<rtc::scoped_refptr<VideoTrackInterface>>;

// Tracks grouped under one id (the SDP msid).
class MediaStreamInterface : public rtc::RefCountInterface, public NotifierInterface {
public:
  virtual std::string id() const = 0;
  virtual AudioTrackVector GetAudioTracks() = 0;
  virtual VideoTrackVector GetVideoTracks() = 0;

protected:
  ~MediaStreamInterface() override = default;
};

}  // namespace webrtc
