#pragma once

// Our audio processing module: each 10 ms capture chunk goes through the
// gains of our own (pre-amplifier, level adjustment, mic gain emulation),
// the application's echo controller when its factory made one, the system
// library's chain (high-pass, echo canceller, noise suppressor, AGC1), our
// AGC2 stand-in, the post gain, the capture post-processing stage, the echo
// detector and the capture analyzer; each render chunk through the render
// pre-processing stage, the echo detector, the echo controller and the
// library's echo analysis. Settings the library cannot honour stay in the
// config and are named once in the log. Reference counted; capture and
// render threads plus any thread for settings; one recursive lock (stages
// may call back into the module from inside their Process).

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "api/audio/echo_control.h"
#include "modules/audio_processing/audio_buffer.h"
#include "modules/audio_processing/include/aec_dump.h"
#include "modules/audio_processing/include/audio_processing.h"

namespace webrtc_engine {

class DigitalGainController;
class SystemApmBackend;

class AudioProcessingImpl : public webrtc::AudioProcessing {
public:
  struct Stages {
    std::unique_ptr<webrtc::EchoControlFactory> echoControlFactory;
    std::unique_ptr<webrtc::CustomProcessing> capturePostProcessing;
    std::unique_ptr<webrtc::CustomProcessing> renderPreProcessing;
    rtc::scoped_refptr<webrtc::EchoDetector> echoDetector;
    std::unique_ptr<webrtc::CustomAudioAnalyzer> captureAnalyzer;
  };

  // Whether the system library made its module.
  bool valid() const;

  int Initialize() override;
  void ApplyConfig(const Config& config) override;
  Config GetConfig() const override;

  int ProcessStream(const int16_t* const src, const webrtc::StreamConfig& input_config,
                    const webrtc::StreamConfig& output_config, int16_t* const dest) override;
  int ProcessStream(const float* const* src, const webrtc::StreamConfig& input_config,
                    const webrtc::StreamConfig& output_config, float* const* dest) override;
  int ProcessReverseStream(const int16_t* const src, const webrtc::StreamConfig& input_config,
                           const webrtc::StreamConfig& output_config, int16_t* const dest) override;
  int ProcessReverseStream(const float* const* src, const webrtc::StreamConfig& input_config,
                           const webrtc::StreamConfig& output_config, float* const* dest) override;
  int AnalyzeReverseStream(const float* const* data, const webrtc::StreamConfig& reverse_config) override;

  int set_stream_delay_ms(int delay) override;
  int stream_delay_ms() const override;
  void set_stream_key_pressed(bool key_pressed) override;
  void set_stream_analog_level(int level) override;
  int recommended_stream_analog_level() const override;

  void SetRuntimeSetting(RuntimeSetting setting) override;
  bool PostRuntimeSetting(RuntimeSetting setting) override;
  void set_output_will_be_muted(bool muted) override;

  void AttachAecDump(std::unique_ptr<webrtc::AecDump> aec_dump) override;
  void DetachAecDump() override;

  webrtc::AudioProcessingStats GetStatistics() override;
  webrtc::AudioProcessingStats GetStatistics(bool has_remote_tracks) override;

  int proc_sample_rate_hz() const override;
  size_t num_input_channels() const override;
  size_t num_proc_channels() const override;
  size_t num_output_channels() const override;
  size_t num_reverse_channels() const override;

protected:
  AudioProcessingImpl(const Config& config, Stages stages);
  ~AudioProcessingImpl() override;

private:
  enum class Side { kCapture, kRender };
  // Where the int16 or float data of a call lives.
  struct Io;

  int validate(const webrtc::StreamConfig& input, const webrtc::StreamConfig& output) const;
  int processCaptureLocked(const Io& io, const webrtc::StreamConfig& input, const webrtc::StreamConfig& output);
  int processRenderLocked(const Io& io, const webrtc::StreamConfig& input, const webrtc::StreamConfig& output,
                          bool writeOutput);
  void setUpCaptureLocked(const webrtc::StreamConfig& input, const webrtc::StreamConfig& output);
  void setUpRenderLocked(const webrtc::StreamConfig& input, const webrtc::StreamConfig& output);
  void initializeEchoDetectorLocked();
  void applyConfigLocked();
  void applyPendingSettingsLocked(Side side);
  int processingRate(int inputRate, int outputRate) const;
  int runBackendLocked(webrtc::AudioBuffer& buffer, bool capture);

  mutable std::recursive_mutex m_mutex;
  Config m_config;
  Stages m_stages;
  std::unique_ptr<SystemApmBackend> m_backend;
  std::unique_ptr<DigitalGainController> m_gainController2;
  std::unique_ptr<webrtc::EchoControl> m_echoControl;
  std::unique_ptr<webrtc::AecDump> m_aecDump;

  // Capture side.
  webrtc::StreamConfig m_captureInput;
  webrtc::StreamConfig m_captureOutput;
  int m_captureRate = 0;
  std::unique_ptr<webrtc::AudioBuffer> m_captureBuffer;
  // Render side.
  webrtc::StreamConfig m_renderInput;
  webrtc::StreamConfig m_renderOutput;
  int m_renderRate = 0;
  std::unique_ptr<webrtc::AudioBuffer> m_renderBuffer;

  std::deque<RuntimeSetting> m_captureSettings;
  std::deque<RuntimeSetting> m_renderSettings;
  std::atomic<int> m_streamDelayMs{0};
  std::atomic<int> m_analogLevel{255};
  std::atomic<bool> m_keyPressed{false};
  bool m_captureOutputUsed = true;
  // Gains set at run time, over the config's.
  float m_preGain = 1.0f;
  float m_postGain = 1.0f;
  int m_emulatedLevel = 255;
  int m_lastAppliedLevel = -1;
  std::string m_lastUnavailable;
};

}  // namespace webrtc_engine
