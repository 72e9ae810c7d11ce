#pragma once

// Audio processing for the call: the microphone signal is cleaned (high-pass
// filter, echo cancellation against what the speakers play, noise
// suppression, gain control) 10 ms at a time before it goes to the senders,
// and the playout signal is analysed as the echo reference. Built by
// AudioProcessingBuilder with optional custom stages; reference counted.
// The capture calls come from the audio capture thread, the render calls
// from the playout thread, the configuration calls from any thread.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "api/array_view.h"
#include "api/ref_count.h"
#include "api/scoped_refptr.h"

namespace webrtc {
inline namespace audio_layer {

class AecDump;
class AudioBuffer;
class CustomAudioAnalyzer;
class CustomProcessing;
class EchoControlFactory;
class EchoDetector;

// Format of one side's 10 ms chunks.
class StreamConfig {
public:
  StreamConfig(int sample_rate_hz = 0, size_t num_channels = 0)  // NOLINT: implicit like the original
      : m_sampleRateHz(sample_rate_hz), m_numChannels(num_channels) {}

  void set_sample_rate_hz(int value) { m_sampleRateHz = value; }
  void set_num_channels(size_t value) { m_numChannels = value; }
  int sample_rate_hz() const { return m_sampleRateHz; }
  size_t num_channels() const { return m_numChannels; }
  // Frames in 10 ms (0 for a negative rate).
  size_t num_frames() const { return m_sampleRateHz > 0 ? static_cast<size_t>(m_sampleRateHz / 100) : 0; }
  size_t num_samples() const { return m_numChannels * num_frames(); }

  bool operator==(const StreamConfig& other) const = default;

private:
  int m_sampleRateHz;
  size_t m_numChannels;
};

// Statistics of the capture side; a value is absent when the part that
// measures it is off.
struct AudioProcessingStats {
  std::optional<bool> voice_detected;
  std::optional<double> echo_return_loss;
  std::optional<double> echo_return_loss_enhancement;
  std::optional<double> divergent_filter_fraction;
  std::optional<int32_t> delay_median_ms;
  std::optional<int32_t> delay_standard_deviation_ms;
  std::optional<double> residual_echo_likelihood;
  std::optional<double> residual_echo_likelihood_recent_max;
  std::optional<int32_t> delay_ms;
};

class AudioProcessing : public rtc::RefCountInterface {
public:
  // Every switch of the processing chain. Plain value; equal configs give
  // equal ToString() texts.
  struct Config {
    struct Pipeline {
      enum class DownmixMethod { kAverageChannels, kUseFirstChannel };
      int maximum_internal_processing_rate = 48000;
      bool multi_channel_render = false;
      bool multi_channel_capture = false;
      DownmixMethod capture_downmix_method = DownmixMethod::kAverageChannels;
      bool operator==(const Pipeline&) const = default;
    } pipeline;

    struct PreAmplifier {
      bool enabled = false;
      float fixed_gain_factor = 1.0f;
      bool operator==(const PreAmplifier&) const = default;
    } pre_amplifier;

    struct CaptureLevelAdjustment {
      bool enabled = false;
      float pre_gain_factor = 1.0f;
      float post_gain_factor = 1.0f;
      struct AnalogMicGainEmulation {
        bool enabled = false;
        int initial_level = 255;
        bool operator==(const AnalogMicGainEmulation&) const = default;
      } analog_mic_gain_emulation;
      bool operator==(const CaptureLevelAdjustment&) const = default;
    } capture_level_adjustment;

    struct HighPassFilter {
      bool enabled = false;
      bool apply_in_full_band = true;
      bool operator==(const HighPassFilter&) const = default;
    } high_pass_filter;

    struct EchoCanceller {
      bool enabled = false;
      bool mobile_mode = false;
      bool export_linear_aec_output = false;
      bool enforce_high_pass_filtering = true;
      bool operator==(const EchoCanceller&) const = default;
    } echo_canceller;

    struct NoiseSuppression {
      enum Level { kLow, kModerate, kHigh, kVeryHigh };
      bool enabled = false;
      Level level = kModerate;
      bool analyze_linear_aec_output_when_available = false;
      bool operator==(const NoiseSuppression&) const = default;
    } noise_suppression;

    struct TransientSuppression {
      bool enabled = false;
      bool operator==(const TransientSuppression&) const = default;
    } transient_suppression;

    struct GainController1 {
      enum Mode { kAdaptiveAnalog, kAdaptiveDigital, kFixedDigital };
      bool enabled = false;
      Mode mode = kAdaptiveAnalog;
      int target_level_dbfs = 3;
      int compression_gain_db = 9;
      bool enable_limiter = true;
      struct AnalogGainController {
        bool enabled = true;
        int startup_min_volume = 0;
        int clipped_level_min = 70;
        bool enable_digital_adaptive = true;
        int clipped_level_step = 15;
        float clipped_ratio_threshold = 0.1f;
        int clipped_wait_frames = 300;
        struct ClippingPredictor {
          enum class Mode {
            kClippingEventPrediction,
            kAdaptiveStepClippingPeakPrediction,
            kFixedStepClippingPeakPrediction
          };
          bool enabled = false;
          Mode mode = Mode::kClippingEventPrediction;
          int window_length = 5;
          int reference_window_length = 5;
          int reference_window_delay = 5;
          float clipping_threshold = -1.0f;
          float crest_factor_margin = 3.0f;
          bool use_predicted_step = true;
          bool operator==(const ClippingPredictor&) const = default;
        } clipping_predictor;
        bool operator==(const AnalogGainController&) const = default;
      } analog_gain_controller;
      bool operator==(const GainController1&) const = default;
    } gain_controller1;

    struct GainController2 {
      bool enabled = false;
      struct InputVolumeController {
        bool enabled = false;
        bool operator==(const InputVolumeController&) const = default;
      } input_volume_controller;
      struct AdaptiveDigital {
        bool enabled = false;
        float headroom_db = 6.0f;
        float max_gain_db = 30.0f;
        float initial_gain_db = 8.0f;
        float max_gain_change_db_per_second = 3.0f;
        float max_output_noise_level_dbfs = -50.0f;
        bool operator==(const AdaptiveDigital&) const = default;
      } adaptive_digital;
      struct FixedDigital {
        float gain_db = 0.0f;
        bool operator==(const FixedDigital&) const = default;
      } fixed_digital;
      bool operator==(const GainController2&) const = default;
    } gain_controller2;

    bool operator==(const Config&) const = default;
    // Every field, in declaration order.
    std::string ToString() const;
  };

  // A change pushed to a running module (and to its custom stages).
  class RuntimeSetting {
  public:
    enum class Type {
      kNotSpecified,
      kCapturePreGain,
      kCaptureCompressionGain,
      kCaptureFixedPostGain,
      kPlayoutVolumeChange,
      kCustomRenderProcessingRuntimeSetting,
      kPlayoutAudioDeviceChange,
      kCapturePostGain,
      kCaptureOutputUsed
    };
    struct PlayoutAudioDeviceInfo {
      int id;
      int max_volume;
    };

    RuntimeSetting() = default;

    static RuntimeSetting CreateCapturePreGain(float gain);
    static RuntimeSetting CreateCapturePostGain(float gain);
    static RuntimeSetting CreateCompressionGainDb(int gain_db);
    static RuntimeSetting CreateCaptureFixedPostGain(float gain_db);
    static RuntimeSetting CreatePlayoutAudioDeviceChange(PlayoutAudioDeviceInfo audio_device);
    static RuntimeSetting CreatePlayoutVolumeChange(int volume);
    static RuntimeSetting CreateCustomRenderSetting(float payload);
    // False: nothing uses the capture output (muted microphone), so the
    // module may skip work that only matters for what is sent.
    static RuntimeSetting CreateCaptureOutputUsedSetting(bool capture_output_used);

    Type type() const { return m_type; }
    // True (and the value) when the setting carries that kind of value.
    bool GetFloat(float* value) const;
    bool GetInt(int* value) const;
    bool GetBool(bool* value) const;
    bool GetPlayoutAudioDeviceInfo(PlayoutAudioDeviceInfo* value) const;

  private:
    enum class Payload { kNone, kFloat, kInt, kBool, kDevice };
    Type m_type = Type::kNotSpecified;
    Payload m_payload = Payload::kNone;
    float m_float = 0.0f;
    int m_int = 0;
    bool m_bool = false;
    PlayoutAudioDeviceInfo m_device{0, 0};
  };

  enum Error {
    kNoError = 0,
    kUnspecifiedError = -1,
    kCreationFailedError = -2,
    kUnsupportedComponentError = -3,
    kUnsupportedFunctionError = -4,
    kNullPointerError = -5,
    kBadParameterError = -6,
    kBadSampleRateError = -7,
    kBadDataLengthError = -8,
    kBadNumberChannelsError = -9,
    kFileError = -10,
    kStreamParameterNotSetError = -11,
    kNotEnabledError = -12,
    kBadStreamParameterWarning = -13
  };

  enum NativeRate {
    kSampleRate8kHz = 8000,
    kSampleRate16kHz = 16000,
    kSampleRate32kHz = 32000,
    kSampleRate48kHz = 48000
  };
  static constexpr int kChunkSizeMs = 10;
  static constexpr size_t kMaxChannels = 8;

  // Resets the internal state (filters, adaptation) for the current formats.
  virtual int Initialize() = 0;
  virtual void ApplyConfig(const Config& config) = 0;
  virtual Config GetConfig() const = 0;

  // 10 ms of interleaved 16-bit capture audio in `input_config`'s format,
  // written to `dest` in `output_config`'s format (src == dest is fine). On
  // an error code `dest` is left untouched.
  virtual int ProcessStream(const int16_t* const src, const StreamConfig& input_config,
                            const StreamConfig& output_config, int16_t* const dest) = 0;
  // The same over planes of floats in -1..1.
  virtual int ProcessStream(const float* const* src, const StreamConfig& input_config,
                            const StreamConfig& output_config, float* const* dest) = 0;
  // 10 ms of what is played (the echo reference). The output carries the
  // render pre-processing's result.
  virtual int ProcessReverseStream(const int16_t* const src, const StreamConfig& input_config,
                                   const StreamConfig& output_config, int16_t* const dest) = 0;
  virtual int ProcessReverseStream(const float* const* src, const StreamConfig& input_config,
                                   const StreamConfig& output_config, float* const* dest) = 0;
  // Analysis only: nothing is written back.
  virtual int AnalyzeReverseStream(const float* const* data, const StreamConfig& reverse_config) = 0;

  // Delay between a render chunk being handed to ProcessReverseStream and its
  // echo reaching ProcessStream, 0..500 ms; out-of-range values are clamped
  // and answered with kBadStreamParameterWarning.
  virtual int set_stream_delay_ms(int delay) = 0;
  virtual int stream_delay_ms() const = 0;
  virtual void set_stream_key_pressed(bool key_pressed) = 0;

  // The microphone's analog level (0..255) before each capture chunk, and
  // the level the gain control would like next.
  virtual void set_stream_analog_level(int level) = 0;
  virtual int recommended_stream_analog_level() const = 0;

  // Applied before the next chunk of the side it concerns.
  virtual void SetRuntimeSetting(RuntimeSetting setting) = 0;
  // Same; false when the setting is not understood.
  virtual bool PostRuntimeSetting(RuntimeSetting setting) = 0;
  // Same as a kCaptureOutputUsed setting of !muted.
  virtual void set_output_will_be_muted(bool muted) = 0;

  // The module owns the dump until it is detached or the module is gone.
  virtual void AttachAecDump(std::unique_ptr<AecDump> aec_dump) = 0;
  virtual void DetachAecDump() = 0;

  virtual AudioProcessingStats GetStatistics() = 0;
  virtual AudioProcessingStats GetStatistics(bool has_remote_tracks) = 0;

  // Processing rate and channel counts of the capture side.
  virtual int proc_sample_rate_hz() const = 0;
  virtual size_t num_input_channels() const = 0;
  virtual size_t num_proc_channels() const = 0;
  virtual size_t num_output_channels() const = 0;
  virtual size_t num_reverse_channels() const = 0;

protected:
  ~AudioProcessing() override = default;
};

// A stage of our own run inside the module: on the capture side after the
// built-in processing, on the render side before the echo analysis. Owned
// by the module; called on that side's audio thread.
class CustomProcessing {
public:
  virtual void Initialize(int sample_rate_hz, int num_channels) = 0;
  virtual void Process(AudioBuffer* audio) = 0;
  virtual std::string ToString() const = 0;
  virtual void SetRuntimeSetting(AudioProcessing::RuntimeSetting setting);
  virtual ~CustomProcessing() = default;
};

// Looks at the final capture signal without changing it. Owned by the
// module; called on the capture thread.
class CustomAudioAnalyzer {
public:
  virtual void Initialize(int sample_rate_hz, int num_channels) = 0;
  virtual void Analyze(const AudioBuffer* audio) = 0;
  virtual std::string ToString() const = 0;
  virtual ~CustomAudioAnalyzer() = default;
};

// Estimates how much of the render signal comes back in the capture signal.
// Shared (reference counted) between the module and whoever reads its
// metrics; render and capture calls come from the two audio threads.
class EchoDetector : public rtc::RefCountInterface {
public:
  struct Metrics {
    std::optional<double> echo_likelihood;
    std::optional<double> echo_likelihood_recent_max;
  };

  virtual void Initialize(int capture_sample_rate_hz, int num_capture_channels, int render_sample_rate_hz,
                          int num_render_channels) = 0;
  // First channel of 10 ms of render audio.
  virtual void AnalyzeRenderAudio(rtc::ArrayView<const float> render_audio) = 0;
  // First channel of 10 ms of capture audio.
  virtual void AnalyzeCaptureAudio(rtc::ArrayView<const float> capture_audio) = 0;
  virtual Metrics GetMetrics() const = 0;

protected:
  ~EchoDetector() override = default;
};

// Assembles a module with its custom stages. One thread; each setter takes
// its object (the last one given wins), Create hands them to the module.
class AudioProcessingBuilder {
public:
  AudioProcessingBuilder();
  AudioProcessingBuilder(const AudioProcessingBuilder&) = delete;
  AudioProcessingBuilder& operator=(const AudioProcessingBuilder&) = delete;
  ~AudioProcessingBuilder();

  AudioProcessingBuilder& SetConfig(const AudioProcessing::Config& config);
  AudioProcessingBuilder& SetEchoControlFactory(std::unique_ptr<EchoControlFactory> echo_control_factory);
  AudioProcessingBuilder& SetCapturePostProcessing(std::unique_ptr<CustomProcessing> capture_post_processing);
  AudioProcessingBuilder& SetRenderPreProcessing(std::unique_ptr<CustomProcessing> render_pre_processing);
  AudioProcessingBuilder& SetEchoDetector(rtc::scoped_refptr<EchoDetector> echo_detector);
  AudioProcessingBuilder& SetCaptureAnalyzer(std::unique_ptr<CustomAudioAnalyzer> capture_analyzer);

  // Null when the system's audio processing cannot be set up.
  rtc::scoped_refptr<AudioProcessing> Create();

private:
  AudioProcessing::Config m_config;
  std::unique_ptr<EchoControlFactory> m_echoControlFactory;
  std::unique_ptr<CustomProcessing> m_capturePostProcessing;
  std::unique_ptr<CustomProcessing> m_renderPreProcessing;
  rtc::scoped_refptr<EchoDetector> m_echoDetector;
  std::unique_ptr<CustomAudioAnalyzer> m_captureAnalyzer;
};

}  // namespace audio_layer
}  // namespace webrtc
