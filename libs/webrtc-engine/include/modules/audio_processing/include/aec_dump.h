#pragma once

// Records what goes through the audio processing module (for offline
// analysis). Attached to and owned by the module; called on the capture and
// render threads. Every hook does nothing unless overridden.

#include <cstdint>
#include <optional>

#include "modules/audio_processing/include/audio_frame_view.h"
#include "modules/audio_processing/include/audio_processing.h"

namespace webrtc {
inline namespace audio_layer {

class AecDump {
public:
  struct AudioProcessingState {
    int delay = 0;
    int drift = 0;
    std::optional<int> applied_input_volume;
    bool keypress = false;
  };

  virtual ~AecDump() = default;

  virtual void WriteInitMessage(int capture_sample_rate_hz, int render_sample_rate_hz, int64_t time_now_ms) {
    (void)capture_sample_rate_hz, (void)render_sample_rate_hz, (void)time_now_ms;
  }
  // Capture input and output, in the format the caller gave.
  virtual void AddCaptureStreamInput(const AudioFrameView<const float>& src) { (void)src; }
  virtual void AddCaptureStreamOutput(const AudioFrameView<const float>& src) { (void)src; }
  virtual void AddCaptureStreamInput(const int16_t* const data, int num_channels, int samples_per_channel) {
    (void)data, (void)num_channels, (void)samples_per_channel;
  }
  virtual void AddCaptureStreamOutput(const int16_t* const data, int num_channels, int samples_per_channel) {
    (void)data, (void)num_channels, (void)samples_per_channel;
  }
  virtual void AddAudioProcessingState(const AudioProcessingState& state) { (void)state; }
  // Ends the capture record started by the Add calls.
  virtual void WriteCaptureStreamMessage() {}
  virtual void WriteRenderStreamMessage(const int16_t* const data, int num_channels, int samples_per_channel) {
    (void)data, (void)num_channels, (void)samples_per_channel;
  }
  virtual void WriteRenderStreamMessage(const AudioFrameView<const float>& src) { (void)src; }
  virtual void WriteConfig(const AudioProcessing::Config& config) { (void)config; }
  virtual void WriteRuntimeSetting(const AudioProcessing::RuntimeSetting& setting) { (void)setting; }
};

}  // namespace audio_layer
}  // namespace webrtc
