#include "audio_processing/audio_processing_impl.h"

#include <algorithm>
#include <cstring>
#include <vector>


#include "audio_processing/digital_gain_controller.h"
#include "audio_processing/system_apm_backend.h"
#include "rtc_base/logging.h"

namespace webrtc_engine {

namespace {

constexpr int kMinRateHz = 8000;
constexpr int kMaxRateHz = static_cast<int>(webrtc::AudioBuffer::kMaxSampleRate);
constexpr int kMaxDelayMs = 500;
constexpr float kS16Scale = 32768.0f;

bool isCaptureSetting(webrtc::AudioProcessing::RuntimeSetting::Type type) {
  using Type = webrtc::AudioProcessing::RuntimeSetting::Type;
  return type == Type::kCapturePreGain || type == Type::kCaptureCompressionGain ||
         type == Type::kCaptureFixedPostGain || type == Type::kCapturePostGain || type == Type::kCaptureOutputUsed;
}

SystemApmBackend::Settings backendSettings(const webrtc::AudioProcessing::Config& config, bool ownEchoControl) {
  SystemApmBackend::Settings s;
  const auto& ec = config.echo_canceller;
  s.highPassFilter = config.high_pass_filter.enabled || (ec.enabled && ec.enforce_high_pass_filtering);
  s.echoCanceller = ec.enabled && !ec.mobile_mode && !ownEchoControl;
  s.mobileEchoCanceller = ec.enabled && ec.mobile_mode;
  s.noiseSuppression = config.noise_suppression.enabled;
  s.noiseSuppressionLevel = static_cast<int>(config.noise_suppression.level);
  s.transientSuppression = config.transient_suppression.enabled;
  const auto& gc1 = config.gain_controller1;
  s.gainControl = gc1.enabled;
  switch (gc1.mode) {
    case webrtc::AudioProcessing::Config::GainController1::kAdaptiveAnalog:
      s.agcMode = SystemApmBackend::AgcMode::kAdaptiveAnalog;
      break;
    case webrtc::AudioProcessing::Config::GainController1::kAdaptiveDigital:
      s.agcMode = SystemApmBackend::AgcMode::kAdaptiveDigital;
      break;
    case webrtc::AudioProcessing::Config::GainController1::kFixedDigital:
      s.agcMode = SystemApmBackend::AgcMode::kFixedDigital;
      break;
  }
  // The library's own limits.
  s.targetLevelDbfs = std::clamp(gc1.target_level_dbfs, 0, 31);
  s.compressionGainDb = std::clamp(gc1.compression_gain_db, 0, 90);
  s.limiter = gc1.enable_limiter;
  s.analogController = gc1.analog_gain_controller.enabled;
  s.startupMinVolume = std::clamp(gc1.analog_gain_controller.startup_min_volume, 0, 255);
  s.voiceDetection = true;
  return s;
}

// Names the switches that are on but that the system library cannot do.
std::string unavailableFeatures(const webrtc::AudioProcessing::Config& config) {
  std::vector<std::string> names;
  if (config.pipeline.multi_channel_capture) names.emplace_back("pipeline.multi_channel_capture");
  if (config.pipeline.multi_channel_render) names.emplace_back("pipeline.multi_channel_render");
  if (config.echo_canceller.enabled && config.echo_canceller.export_linear_aec_output) {
    names.emplace_back("echo_canceller.export_linear_aec_output");
  }
  if (config.noise_suppression.enabled && config.noise_suppression.analyze_linear_aec_output_when_available) {
    names.emplace_back("noise_suppression.analyze_linear_aec_output_when_available");
  }
  const auto& agc = config.gain_controller1.analog_gain_controller;
  if (config.gain_controller1.enabled && agc.enabled) {
    if (agc.clipping_predictor.enabled)
      names.emplace_back("gain_controller1.analog_gain_controller.clipping_predictor");
    if (agc.enable_digital_adaptive)
      names.emplace_back("gain_controller1.analog_gain_controller.enable_digital_adaptive");
  }
  if (config.gain_controller2.enabled && config.gain_controller2.input_volume_controller.enabled) {
    names.emplace_back("gain_controller2.input_volume_controller");
  }
  std::string joined;
  for (const auto& name : names) {
    if (!joined.empty()) joined += ", ";
    joined += name;
  }
  return joined;
}

}  // namespace

struct AudioProcessingImpl::Io {
  const int16_t* src16 = nullptr;
  int16_t* dest16 = nullptr;
  const float* const* srcFloat = nullptr;
  float* const* destFloat = nullptr;

  void load(webrtc::AudioBuffer& buffer, const webrtc::StreamConfig& input) const {
    if (src16 != nullptr) {
      buffer.CopyFrom(src16, input);
    } else {
      buffer.CopyFrom(srcFloat, input);
    }
  }
  void store(webrtc::AudioBuffer& buffer, const webrtc::StreamConfig& output) const {
    if (dest16 != nullptr) {
      buffer.CopyTo(output, dest16);
    } else {
      buffer.CopyTo(output, destFloat);
    }
  }
  // Every channel pointer the configs name is there.
  static bool channelsPresent(const float* const* planes, const webrtc::StreamConfig& config) {
    for (size_t c = 0; c < config.num_channels(); ++c) {
      if (planes[c] == nullptr) return false;
    }
    return true;
  }
};

AudioProcessingImpl::AudioProcessingImpl(const Config& config, Stages stages)
    : m_config(config),
      m_stages(std::move(stages)),
      m_backend(std::make_unique<SystemApmBackend>()),
      m_gainController2(std::make_unique<DigitalGainController>()) {
  std::lock_guard lock(m_mutex);
  applyConfigLocked();
}

AudioProcessingImpl::~AudioProcessingImpl() = default;

bool AudioProcessingImpl::valid() const {
  std::lock_guard lock(m_mutex);
  return m_backend->valid();
}

int AudioProcessingImpl::Initialize() {
  std::lock_guard lock(m_mutex);
  // Formats are set up afresh (and every stage initialised) on the next
  // chunk of each side.
  m_captureInput = {};
  m_renderInput = {};
  m_captureBuffer.reset();
  m_renderBuffer.reset();
  m_gainController2->reset();
  return m_backend->reset();
}

void AudioProcessingImpl::ApplyConfig(const Config& config) {
  std::lock_guard lock(m_mutex);
  const bool echoSwitched = config.echo_canceller != m_config.echo_canceller;
  m_config = config;
  applyConfigLocked();
  if (echoSwitched && m_captureRate != 0) setUpCaptureLocked(m_captureInput, m_captureOutput);
  if (m_aecDump) m_aecDump->WriteConfig(m_config);
}

void AudioProcessingImpl::applyConfigLocked() {
  m_backend->apply(backendSettings(m_config, m_stages.echoControlFactory != nullptr));
  m_gainController2->configure(m_config.gain_controller2);
  m_emulatedLevel = std::clamp(m_config.capture_level_adjustment.analog_mic_gain_emulation.initial_level, 0, 255);
  const std::string unavailable = unavailableFeatures(m_config);
  if (!unavailable.empty() && unavailable != m_lastUnavailable) {
    RTC_LOG(LS_INFO) << "audio processing: not available over the system library, kept in the config only: "
        << unavailable;
  }
  m_lastUnavailable = unavailable;
}

webrtc::AudioProcessing::Config AudioProcessingImpl::GetConfig() const {
  std::lock_guard lock(m_mutex);
  return m_config;
}

int AudioProcessingImpl::validate(const webrtc::StreamConfig& input, const webrtc::StreamConfig& output) const {
  for (const auto* config : {&input, &output}) {
    const int rate = config->sample_rate_hz();
    if (rate < kMinRateHz || rate > kMaxRateHz || rate % 100 != 0) return kBadSampleRateError;
  }
  for (const auto* config : {&input, &output}) {
    if (config->num_channels() == 0 || config->num_channels() > kMaxChannels) return kBadNumberChannelsError;
  }
  return kNoError;
}

int AudioProcessingImpl::processingRate(int inputRate, int outputRate) const {
  const int cap = m_config.pipeline.maximum_internal_processing_rate <= 32000 ? 32000 : 48000;
  const int wanted = std::min(inputRate, outputRate);
  for (int native : {8000, 16000, 32000, 48000}) {
    if (native >= wanted) return std::min(native, cap);
  }
  return cap;
}

void AudioProcessingImpl::initializeEchoDetectorLocked() {
  if (!m_stages.echoDetector) return;
  const int captureRate = m_captureRate != 0 ? m_captureRate : m_renderRate;
  const int renderRate = m_renderRate != 0 ? m_renderRate : m_captureRate;
  m_stages.echoDetector->Initialize(captureRate, 1, renderRate, 1);
}

void AudioProcessingImpl::setUpCaptureLocked(const webrtc::StreamConfig& input, const webrtc::StreamConfig& output) {
  m_captureInput = input;
  m_captureOutput = output;
  m_captureRate = processingRate(input.sample_rate_hz(), output.sample_rate_hz());
  m_captureBuffer = std::make_unique<webrtc::AudioBuffer>(input.sample_rate_hz(), input.num_channels(), m_captureRate,
                                                          1, output.sample_rate_hz(), output.num_channels());
  if (m_config.pipeline.capture_downmix_method == Config::Pipeline::DownmixMethod::kUseFirstChannel) {
    m_captureBuffer->set_downmixing_to_specific_channel(0);
  } else {
    m_captureBuffer->set_downmixing_by_averaging();
  }
  m_echoControl.reset();
  const auto& ec = m_config.echo_canceller;
  if (m_stages.echoControlFactory && ec.enabled && !ec.mobile_mode) {
    m_echoControl = m_stages.echoControlFactory->Create(m_captureRate, 1, 1);
    if (m_echoControl) m_echoControl->SetCaptureOutputUsage(m_captureOutputUsed);
  }
  if (m_stages.capturePostProcessing) m_stages.capturePostProcessing->Initialize(m_captureRate, 1);
  if (m_stages.captureAnalyzer) m_stages.captureAnalyzer->Initialize(m_captureRate, 1);
  m_gainController2->reset();
  initializeEchoDetectorLocked();
  if (m_aecDump) m_aecDump->WriteInitMessage(m_captureRate, m_renderRate, 0);
}

void AudioProcessingImpl::setUpRenderLocked(const webrtc::StreamConfig& input, const webrtc::StreamConfig& output) {
  m_renderInput = input;
  m_renderOutput = output;
  m_renderRate = processingRate(input.sample_rate_hz(), output.sample_rate_hz());
  m_renderBuffer = std::make_unique<webrtc::AudioBuffer>(input.sample_rate_hz(), input.num_channels(), m_renderRate, 1,
                                                         output.sample_rate_hz(), output.num_channels());
  if (m_stages.renderPreProcessing) m_stages.renderPreProcessing->Initialize(m_renderRate, 1);
  initializeEchoDetectorLocked();
}

void AudioProcessingImpl::applyPendingSettingsLocked(Side side) {
  auto& queue = side == Side::kCapture ? m_captureSettings : m_renderSettings;
  while (!queue.empty()) {
    const RuntimeSetting setting = queue.front();
    queue.pop_front();
    if (m_aecDump) m_aecDump->WriteRuntimeSetting(setting);
    if (side == Side::kRender) {
      if (m_stages.renderPreProcessing) m_stages.renderPreProcessing->SetRuntimeSetting(setting);
      continue;
    }
    float value = 0.0f;
    int intValue = 0;
    bool used = true;
    switch (setting.type()) {
      case RuntimeSetting::Type::kCapturePreGain:
        if (setting.GetFloat(&value)) {
          if (m_config.capture_level_adjustment.enabled) {
            m_config.capture_level_adjustment.pre_gain_factor = value;
          } else {
            m_config.pre_amplifier.fixed_gain_factor = value;
          }
        }
        break;
      case RuntimeSetting::Type::kCapturePostGain:
        if (setting.GetFloat(&value)) m_config.capture_level_adjustment.post_gain_factor = value;
        break;
      case RuntimeSetting::Type::kCaptureCompressionGain:
        if (setting.GetInt(&intValue)) {
          m_config.gain_controller1.compression_gain_db = intValue;
          m_backend->apply(backendSettings(m_config, m_stages.echoControlFactory != nullptr));
        }
        break;
      case RuntimeSetting::Type::kCaptureFixedPostGain:
        if (setting.GetFloat(&value)) {
          m_config.gain_controller2.fixed_digital.gain_db = value;
          m_gainController2->configure(m_config.gain_controller2);
        }
        break;
      case RuntimeSetting::Type::kCaptureOutputUsed:
        if (setting.GetBool(&used)) {
          m_captureOutputUsed = used;
          m_backend->setOutputWillBeMuted(!used);
          if (m_echoControl) m_echoControl->SetCaptureOutputUsage(used);
        }
        break;
      default:
        break;
    }
    if (m_stages.capturePostProcessing) m_stages.capturePostProcessing->SetRuntimeSetting(setting);
  }
}

int AudioProcessingImpl::runBackendLocked(webrtc::AudioBuffer& buffer, bool capture) {
  // The library works on floats in -1..1, we on the 16-bit range.
  const size_t frames = buffer.num_frames();
  std::vector<float> mono(frames);
  const float* plane = buffer.channels_const()[0];
  for (size_t i = 0; i < frames; ++i) mono[i] = plane[i] / kS16Scale;
  if (!capture) return m_backend->analyzeRender(mono.data(), m_renderRate);
  const int result = m_backend->processCapture(mono.data(), m_captureRate);
  if (result != kNoError) return result;
  float* out = buffer.channels()[0];
  for (size_t i = 0; i < frames; ++i) out[i] = mono[i] * kS16Scale;
  return kNoError;
}

int AudioProcessingImpl::processCaptureLocked(const Io& io, const webrtc::StreamConfig& input,
                                              const webrtc::StreamConfig& output) {
  if (input != m_captureInput || output != m_captureOutput || !m_captureBuffer) setUpCaptureLocked(input, output);
  applyPendingSettingsLocked(Side::kCapture);

  const int frames = static_cast<int>(input.num_frames());
  const int channels = static_cast<int>(input.num_channels());
  if (m_aecDump) {
    if (io.src16 != nullptr) {
      m_aecDump->AddCaptureStreamInput(io.src16, channels, frames);
    } else {
      m_aecDump->AddCaptureStreamInput(webrtc::AudioFrameView<const float>(io.srcFloat, channels, frames));
    }
  }
  webrtc::AudioBuffer& buffer = *m_captureBuffer;
  io.load(buffer, input);

  const auto& cla = m_config.capture_level_adjustment;
  float preGain = m_config.pre_amplifier.enabled ? m_config.pre_amplifier.fixed_gain_factor : 1.0f;
  if (cla.enabled) {
    preGain *= cla.pre_gain_factor;
    // The microphone's level stands in for an analog gain it does not have.
    if (cla.analog_mic_gain_emulation.enabled) preGain *= static_cast<float>(m_emulatedLevel) / 255.0f;
  }
  if (preGain != 1.0f) {
    for (size_t i = 0; i < buffer.num_frames(); ++i) buffer.channels()[0][i] *= preGain;
  }

  const int level = m_analogLevel.load();
  const bool levelChanged = m_lastAppliedLevel >= 0 && level != m_lastAppliedLevel;
  m_lastAppliedLevel = level;
  if (m_echoControl) {
    m_echoControl->AnalyzeCapture(&buffer);
    m_echoControl->SetAudioBufferDelay(m_streamDelayMs.load());
    m_echoControl->ProcessCapture(&buffer, nullptr, levelChanged);
  }

  m_backend->setStreamDelayMs(m_streamDelayMs.load());
  m_backend->setAnalogLevel(level);
  m_backend->setKeyPressed(m_keyPressed.load());
  if (int error = runBackendLocked(buffer, true); error != kNoError) return error;
  if (cla.enabled && cla.analog_mic_gain_emulation.enabled) m_emulatedLevel = m_backend->recommendedAnalogLevel();

  if (m_config.gain_controller2.enabled) {
    m_gainController2->process(buffer.channels(), buffer.num_channels(), buffer.num_frames(),
                               m_backend->voiceDetected());
  }
  if (cla.enabled && cla.post_gain_factor != 1.0f) {
    for (size_t i = 0; i < buffer.num_frames(); ++i) buffer.channels()[0][i] *= cla.post_gain_factor;
  }
  if (m_stages.capturePostProcessing) m_stages.capturePostProcessing->Process(&buffer);
  if (m_stages.echoDetector) {
    m_stages.echoDetector->AnalyzeCaptureAudio(
        rtc::ArrayView<const float>(buffer.channels_const()[0], buffer.num_frames()));
  }
  if (m_stages.captureAnalyzer) m_stages.captureAnalyzer->Analyze(&buffer);

  io.store(buffer, output);
  if (m_aecDump) {
    const int outFrames = static_cast<int>(output.num_frames());
    const int outChannels = static_cast<int>(output.num_channels());
    if (io.dest16 != nullptr) {
      m_aecDump->AddCaptureStreamOutput(io.dest16, outChannels, outFrames);
    } else {
      m_aecDump->AddCaptureStreamOutput(webrtc::AudioFrameView<const float>(io.destFloat, outChannels, outFrames));
    }
    webrtc::AecDump::AudioProcessingState state;
    state.delay = m_streamDelayMs.load();
    state.applied_input_volume = level;
    state.keypress = m_keyPressed.load();
    m_aecDump->AddAudioProcessingState(state);
    m_aecDump->WriteCaptureStreamMessage();
  }
  return kNoError;
}

int AudioProcessingImpl::ProcessStream(const int16_t* const src, const webrtc::StreamConfig& input_config,
                                       const webrtc::StreamConfig& output_config, int16_t* const dest) {
  if (src == nullptr || dest == nullptr) return kNullPointerError;
  if (int error = validate(input_config, output_config); error != kNoError) return error;
  std::lock_guard lock(m_mutex);
  Io io;
  io.src16 = src;
  io.dest16 = dest;
  return processCaptureLocked(io, input_config, output_config);
}

int AudioProcessingImpl::ProcessStream(const float* const* src, const webrtc::StreamConfig& input_config,
                                       const webrtc::StreamConfig& output_config, float* const* dest) {
  if (src == nullptr || dest == nullptr) return kNullPointerError;
  if (int error = validate(input_config, output_config); error != kNoError) return error;
  if (!Io::channelsPresent(src, input_config) || !Io::channelsPresent(dest, output_config)) return kNullPointerError;
  std::lock_guard lock(m_mutex);
  Io io;
  io.srcFloat = src;
  io.destFloat = dest;
  return processCaptureLocked(io, input_config, output_config);
}

int AudioProcessingImpl::processRenderLocked(const Io& io, const webrtc::StreamConfig& input,
                                             const webrtc::StreamConfig& output, bool writeOutput) {
  if (input != m_renderInput || output != m_renderOutput || !m_renderBuffer) setUpRenderLocked(input, output);
  applyPendingSettingsLocked(Side::kRender);

  const int frames = static_cast<int>(input.num_frames());
  const int channels = static_cast<int>(input.num_channels());
  if (m_aecDump) {
    if (io.src16 != nullptr) {
      m_aecDump->WriteRenderStreamMessage(io.src16, channels, frames);
    } else {
      m_aecDump->WriteRenderStreamMessage(webrtc::AudioFrameView<const float>(io.srcFloat, channels, frames));
    }
  }
  webrtc::AudioBuffer& buffer = *m_renderBuffer;
  io.load(buffer, input);
  if (m_stages.renderPreProcessing) m_stages.renderPreProcessing->Process(&buffer);
  if (m_stages.echoDetector) {
    m_stages.echoDetector->AnalyzeRenderAudio(
        rtc::ArrayView<const float>(buffer.channels_const()[0], buffer.num_frames()));
  }
  if (m_echoControl) m_echoControl->AnalyzeRender(&buffer);
  const int result = runBackendLocked(buffer, false);

  if (!writeOutput) return result;
  // Untouched audio goes out as it came when the formats allow; processed
  // audio (or a format change) goes through the buffer.
  if (!m_stages.renderPreProcessing && input == output) {
    if (io.src16 != nullptr) {
      if (io.src16 != io.dest16) std::memmove(io.dest16, io.src16, input.num_samples() * sizeof(int16_t));
    } else {
      for (size_t c = 0; c < input.num_channels(); ++c) {
        if (io.srcFloat[c] != io.destFloat[c]) {
          std::memmove(io.destFloat[c], io.srcFloat[c], input.num_frames() * sizeof(float));
        }
      }
    }
  } else {
    io.store(buffer, output);
  }
  return result;
}

int AudioProcessingImpl::ProcessReverseStream(const int16_t* const src, const webrtc::StreamConfig& input_config,
                                              const webrtc::StreamConfig& output_config, int16_t* const dest) {
  if (src == nullptr || dest == nullptr) return kNullPointerError;
  if (int error = validate(input_config, output_config); error != kNoError) return error;
  std::lock_guard lock(m_mutex);
  Io io;
  io.src16 = src;
  io.dest16 = dest;
  return processRenderLocked(io, input_config, output_config, true);
}

int AudioProcessingImpl::ProcessReverseStream(const float* const* src, const webrtc::StreamConfig& input_config,
                                              const webrtc::StreamConfig& output_config, float* const* dest) {
  if (src == nullptr || dest == nullptr) return kNullPointerError;
  if (int error = validate(input_config, output_config); error != kNoError) return error;
  if (!Io::channelsPresent(src, input_config) || !Io::channelsPresent(dest, output_config)) return kNullPointerError;
  std::lock_guard lock(m_mutex);
  Io io;
  io.srcFloat = src;
  io.destFloat = dest;
  return processRenderLocked(io, input_config, output_config, true);
}

int AudioProcessingImpl::AnalyzeReverseStream(const float* const* data, const webrtc::StreamConfig& reverse_config) {
  if (data == nullptr) return kNullPointerError;
  if (int error = validate(reverse_config, reverse_config); error != kNoError) return error;
  if (!Io::channelsPresent(data, reverse_config)) return kNullPointerError;
  std::lock_guard lock(m_mutex);
  Io io;
  io.srcFloat = data;
  return processRenderLocked(io, reverse_config, reverse_config, false);
}

int AudioProcessingImpl::set_stream_delay_ms(int delay) {
  const int clamped = std::clamp(delay, 0, kMaxDelayMs);
  m_streamDelayMs.store(clamped);
  return clamped == delay ? kNoError : kBadStreamParameterWarning;
}

int AudioProcessingImpl::stream_delay_ms() const {
  return m_streamDelayMs.load();
}

void AudioProcessingImpl::set_stream_key_pressed(bool key_pressed) {
  m_keyPressed.store(key_pressed);
}

void AudioProcessingImpl::set_stream_analog_level(int level) {
  const int clamped = std::clamp(level, 0, 255);
  m_analogLevel.store(clamped);
  std::lock_guard lock(m_mutex);
  if (m_config.capture_level_adjustment.enabled &&
      m_config.capture_level_adjustment.analog_mic_gain_emulation.enabled) {
    m_emulatedLevel = clamped;
  }
}

int AudioProcessingImpl::recommended_stream_analog_level() const {
  std::lock_guard lock(m_mutex);
  if (m_config.gain_controller1.enabled && m_config.gain_controller1.mode == Config::GainController1::kAdaptiveAnalog &&
      m_captureRate != 0) {
    return m_backend->recommendedAnalogLevel();
  }
  return m_analogLevel.load();
}

void AudioProcessingImpl::SetRuntimeSetting(RuntimeSetting setting) {
  PostRuntimeSetting(setting);
}

bool AudioProcessingImpl::PostRuntimeSetting(RuntimeSetting setting) {
  if (setting.type() == RuntimeSetting::Type::kNotSpecified) return false;
  std::lock_guard lock(m_mutex);
  auto& queue = isCaptureSetting(setting.type()) ? m_captureSettings : m_renderSettings;
  // A stalled side must not make the queue grow without end.
  constexpr size_t kMaxQueued = 100;
  if (queue.size() >= kMaxQueued) queue.pop_front();
  queue.push_back(setting);
  return true;
}

void AudioProcessingImpl::set_output_will_be_muted(bool muted) {
  PostRuntimeSetting(RuntimeSetting::CreateCaptureOutputUsedSetting(!muted));
}

void AudioProcessingImpl::AttachAecDump(std::unique_ptr<webrtc::AecDump> aec_dump) {
  std::lock_guard lock(m_mutex);
  m_aecDump = std::move(aec_dump);
  if (m_aecDump) m_aecDump->WriteConfig(m_config);
}

void AudioProcessingImpl::DetachAecDump() {
  std::unique_ptr<webrtc::AecDump> detached;
  std::lock_guard lock(m_mutex);
  detached = std::move(m_aecDump);
}

webrtc::AudioProcessingStats AudioProcessingImpl::GetStatistics() {
  std::lock_guard lock(m_mutex);
  webrtc::AudioProcessingStats stats;
  if (m_captureRate != 0) stats.voice_detected = m_backend->voiceDetected();
  if (m_echoControl) {
    const auto metrics = m_echoControl->GetMetrics();
    stats.echo_return_loss = metrics.echo_return_loss;
    stats.echo_return_loss_enhancement = metrics.echo_return_loss_enhancement;
    stats.delay_ms = metrics.delay_ms;
  } else {
    double loss = 0.0;
    double enhancement = 0.0;
    if (m_backend->echoMetrics(&loss, &enhancement)) {
      stats.echo_return_loss = loss;
      stats.echo_return_loss_enhancement = enhancement;
    }
  }
  if (m_stages.echoDetector) {
    const auto metrics = m_stages.echoDetector->GetMetrics();
    stats.residual_echo_likelihood = metrics.echo_likelihood;
    stats.residual_echo_likelihood_recent_max = metrics.echo_likelihood_recent_max;
  }
  return stats;
}

webrtc::AudioProcessingStats AudioProcessingImpl::GetStatistics(bool) {
  return GetStatistics();
}

int AudioProcessingImpl::proc_sample_rate_hz() const {
  std::lock_guard lock(m_mutex);
  return m_captureRate;
}

size_t AudioProcessingImpl::num_input_channels() const {
  std::lock_guard lock(m_mutex);
  return m_captureInput.num_channels();
}

size_t AudioProcessingImpl::num_proc_channels() const {
  std::lock_guard lock(m_mutex);
  return m_captureBuffer ? m_captureBuffer->num_channels() : 0;
}

size_t AudioProcessingImpl::num_output_channels() const {
  std::lock_guard lock(m_mutex);
  return m_captureOutput.num_channels();
}

size_t AudioProcessingImpl::num_reverse_channels() const {
  std::lock_guard lock(m_mutex);
  return m_renderBuffer ? m_renderBuffer->num_channels() : 0;
}

}  // namespace webrtc_engine
