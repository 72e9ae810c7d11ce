#pragma once

// A stage of the application's own on the microphone path: it takes each
// captured frame and hands it (possibly later, possibly changed) to the sink
// the audio side gives it. Not owned by the factory; the application keeps
// it alive longer than the factory.

#include <functional>
#include <memory>

#include "api/audio/audio_frame.h"

namespace webrtc {
inline namespace audio_layer {

class AudioFrameProcessor {
public:
  using OnAudioFrameCallback = std::function<void(std::unique_ptr<AudioFrame>)>;

  virtual ~AudioFrameProcessor() = default;
  virtual void Process(std::unique_ptr<AudioFrame> frame) = 0;
  // Called once before the first Process, with an empty callback when the
  // audio side stops.
  virtual void SetSink(OnAudioFrameCallback sink_callback) = 0;
};

}  // namespace audio_layer
}  // namespace webrtc
