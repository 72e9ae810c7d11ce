#pragma once

// An echo canceller of the application's own, used by the audio processing
// module in place of the built-in one when a factory is given. Owned by the
// module; render calls on the playout thread, the rest on the capture
// thread.

#include <memory>

#include "modules/audio_processing/audio_buffer.h"

namespace webrtc {
inline namespace audio_layer {

class EchoControl {
public:
  struct Metrics {
    double echo_return_loss = 0.0;
    double echo_return_loss_enhancement = 0.0;
    int delay_ms = 0;
  };

  virtual void AnalyzeRender(AudioBuffer* render) = 0;
  virtual void AnalyzeCapture(AudioBuffer* capture) = 0;
  virtual void ProcessCapture(AudioBuffer* capture, bool level_change) = 0;
  // `linear_output` may be null.
  virtual void ProcessCapture(AudioBuffer* capture, AudioBuffer* linear_output, bool level_change) = 0;
  virtual Metrics GetMetrics() const = 0;
  virtual void SetAudioBufferDelay(int delay_ms) = 0;
  virtual void SetCaptureOutputUsage(bool capture_output_used) { (void)capture_output_used; }
  virtual bool ActiveProcessing() const = 0;
  virtual ~EchoControl() = default;
};

// Makes the module's echo controller whenever the capture format changes.
class EchoControlFactory {
public:
  // Null means no echo cancellation.
  virtual std::unique_ptr<EchoControl> Create(int sample_rate_hz, int num_render_channels,
                                              int num_capture_channels) = 0;
  virtual ~EchoControlFactory() = default;
};

}  // namespace audio_layer
}  // namespace webrtc
