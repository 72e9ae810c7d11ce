#pragma once

// Mixes the audio of several sources (remote tracks) into one frame for the
// playout device. Sources are pulled, never pushed: Mix asks each for 10 ms
// at the output rate. Reference counted; Mix runs on the playout thread,
// sources are added and removed from any thread.

#include <cstddef>

#include "api/audio/audio_frame.h"
#include "api/ref_count.h"

namespace webrtc {
inline namespace audio_layer {

class AudioMixer : public rtc::RefCountInterface {
public:
  // One input of the mixer. Called on the mixing thread only.
  class Source {
  public:
    enum class AudioFrameInfo {
      kNormal,  // samples in the frame
      kMuted,   // nothing to play; the frame may be left as is
      kError,   // the frame must not be used
    };

    // Fills `audio_frame` with 10 ms at `sample_rate_hz`.
    virtual AudioFrameInfo GetAudioFrameWithInfo(int sample_rate_hz, AudioFrame* audio_frame) = 0;
    // Tells sources apart (stable for the source's life).
    virtual int Ssrc() const = 0;
    // The rate the source would rather be asked for.
    virtual int PreferredSampleRate() const = 0;

    virtual ~Source() = default;
  };

  // False when the source is already there or null.
  virtual bool AddSource(Source* audio_source) = 0;
  // Once it returns the source is not called any more.
  virtual void RemoveSource(Source* audio_source) = 0;

  // 10 ms of the mix with `number_of_channels` channels (1..8) into
  // `audio_frame_for_mixing`, at the rate the mixer picks.
  virtual void Mix(size_t number_of_channels, AudioFrame* audio_frame_for_mixing) = 0;

protected:
  ~AudioMixer() override = default;
};

}  // namespace audio_layer
}  // namespace webrtc
