// Our audio processing module over the system library: the config as text,
// what each built-in part really does to a signal, the order and formats
// in which custom stages are called, and refusal of bad input.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "api/audio/echo_control.h"
#include "api/audio/echo_detector_creator.h"
#include "api/make_ref_counted.h"
#include "audio_test_signals.h"
#include "modules/audio_processing/audio_buffer.h"
#include "modules/audio_processing/include/aec_dump.h"
#include "modules/audio_processing/include/audio_processing.h"

namespace {

using webrtc::AudioProcessing;
using webrtc::StreamConfig;
using Config = webrtc::AudioProcessing::Config;

rtc::scoped_refptr<AudioProcessing> makeModule(const Config& config) {
  auto module = webrtc::AudioProcessingBuilder().Create();
  if (module) module->ApplyConfig(config);
  return module;
}

// Runs `input` through the capture side in 10 ms chunks; returns the output.
std::vector<int16_t> processCapture(AudioProcessing& module, const std::vector<int16_t>& input, int rate,
                                    size_t channels = 1) {
  const StreamConfig config(rate, channels);
  const size_t chunk = config.num_samples();
  std::vector<int16_t> output(input.size());
  for (size_t at = 0; at + chunk <= input.size(); at += chunk) {
    EXPECT_EQ(module.ProcessStream(&input[at], config, config, &output[at]), AudioProcessing::kNoError);
  }
  return output;
}

TEST(AudioProcessingConfig, TextAndEqualityFollowEveryField) {
  const Config defaults;
  EXPECT_EQ(defaults, Config());
  EXPECT_EQ(defaults.ToString(), Config().ToString());

  const std::vector<std::pair<const char*, std::function<void(Config&)>>> changes = {
      {"maximum_internal_processing_rate: 32000",
       [](Config& c) { c.pipeline.maximum_internal_processing_rate = 32000; }},
      {"multi_channel_render: true", [](Config& c) { c.pipeline.multi_channel_render = true; }},
      {"multi_channel_capture: true", [](Config& c) { c.pipeline.multi_channel_capture = true; }},
      {"capture_downmix_method: UseFirstChannel",
       [](Config& c) { c.pipeline.capture_downmix_method = Config::Pipeline::DownmixMethod::kUseFirstChannel; }},
      {"fixed_gain_factor: 2.5", [](Config& c) { c.pre_amplifier.fixed_gain_factor = 2.5f; }},
      {"post_gain_factor: 0.5", [](Config& c) { c.capture_level_adjustment.post_gain_factor = 0.5f; }},
      {"initial_level: 100",
       [](Config& c) { c.capture_level_adjustment.analog_mic_gain_emulation.initial_level = 100; }},
      {"apply_in_full_band: false", [](Config& c) { c.high_pass_filter.apply_in_full_band = false; }},
      {"mobile_mode: true", [](Config& c) { c.echo_canceller.mobile_mode = true; }},
      {"enforce_high_pass_filtering: false", [](Config& c) { c.echo_canceller.enforce_high_pass_filtering = false; }},
      {"level: VeryHigh", [](Config& c) { c.noise_suppression.level = Config::NoiseSuppression::kVeryHigh; }},
      {"mode: FixedDigital", [](Config& c) { c.gain_controller1.mode = Config::GainController1::kFixedDigital; }},
      {"clipped_ratio_threshold: 0.25",
       [](Config& c) { c.gain_controller1.analog_gain_controller.clipped_ratio_threshold = 0.25f; }},
      {"mode: FixedStepClippingPeakPrediction",
       [](Config& c) {
         c.gain_controller1.analog_gain_controller.clipping_predictor.mode =
             Config::GainController1::AnalogGainController::ClippingPredictor::Mode::kFixedStepClippingPeakPrediction;
       }},
      {"crest_factor_margin: 4",
       [](Config& c) { c.gain_controller1.analog_gain_controller.clipping_predictor.crest_factor_margin = 4.0f; }},
      {"max_output_noise_level_dbfs: -40",
       [](Config& c) { c.gain_controller2.adaptive_digital.max_output_noise_level_dbfs = -40.0f; }},
      {"fixed_digital: { gain_db: 6 }", [](Config& c) { c.gain_controller2.fixed_digital.gain_db = 6.0f; }},
  };
  for (const auto& [text, change] : changes) {
    SCOPED_TRACE(text);
    Config changed;
    change(changed);
    EXPECT_NE(changed, defaults);
    EXPECT_NE(changed.ToString(), defaults.ToString());
    EXPECT_THAT(changed.ToString(), testing::HasSubstr(text));
    // A copy (and a module's GetConfig) gives back the same text.
    const Config copy = changed;
    EXPECT_EQ(copy, changed);
    EXPECT_EQ(copy.ToString(), changed.ToString());
    auto module = makeModule(changed);
    ASSERT_TRUE(module);
    EXPECT_EQ(module->GetConfig().ToString(), changed.ToString());
  }
}

TEST(AudioProcessing, NoiseSuppressionLowersStationaryNoise) {
  Config config;
  config.noise_suppression.enabled = true;
  config.noise_suppression.level = Config::NoiseSuppression::kHigh;
  auto module = makeModule(config);
  ASSERT_TRUE(module);
  const int rate = 48000;
  const auto input = audio_test::noise(rate * 4, 2000.0, 7);
  const auto output = processCapture(*module, input, rate);
  // After the suppressor has learnt the noise (the last second).
  const size_t from = static_cast<size_t>(rate * 3);
  EXPECT_LT(audio_test::energy(output, from), 0.25 * audio_test::energy(input, from));
}

TEST(AudioProcessing, EchoCancellerRemovesDelayedRender) {
  Config config;
  config.echo_canceller.enabled = true;
  auto module = makeModule(config);
  ASSERT_TRUE(module);
  const int rate = 16000;
  const size_t chunk = rate / 100;
  const size_t delayChunks = 4;
  const auto render = audio_test::bursts(static_cast<size_t>(rate) * 10, rate, 8000.0, 3);
  std::vector<int16_t> capture(render.size(), 0);
  for (size_t i = delayChunks * chunk; i < render.size(); ++i) {
    capture[i] = static_cast<int16_t>(render[i - delayChunks * chunk] / 2);
  }
  std::vector<int16_t> output(capture.size());
  std::vector<int16_t> renderOut(chunk);
  const StreamConfig format(rate, 1);
  for (size_t at = 0; at + chunk <= render.size(); at += chunk) {
    ASSERT_EQ(module->ProcessReverseStream(&render[at], format, format, renderOut.data()), AudioProcessing::kNoError);
    // Render passes through unchanged without a render stage.
    ASSERT_TRUE(std::equal(renderOut.begin(), renderOut.end(), render.begin() + static_cast<std::ptrdiff_t>(at)));
    EXPECT_EQ(module->set_stream_delay_ms(static_cast<int>(delayChunks * 10)), AudioProcessing::kNoError);
    ASSERT_EQ(module->ProcessStream(&capture[at], format, format, &output[at]), AudioProcessing::kNoError);
  }
  // The last four seconds, after convergence: at least 10 dB less.
  const size_t from = static_cast<size_t>(rate) * 6;
  EXPECT_LT(audio_test::energy(output, from), 0.1 * audio_test::energy(capture, from));
  const auto stats = module->GetStatistics();
  EXPECT_TRUE(stats.echo_return_loss.has_value());
}

TEST(AudioProcessing, FixedDigitalGainControlRaisesQuietSignal) {
  Config config;
  config.gain_controller1.enabled = true;
  config.gain_controller1.mode = Config::GainController1::kFixedDigital;
  config.gain_controller1.compression_gain_db = 20;
  auto module = makeModule(config);
  ASSERT_TRUE(module);
  const int rate = 32000;
  const auto input = audio_test::tone(static_cast<size_t>(rate) * 2, rate, 440.0, 300.0);
  const auto output = processCapture(*module, input, rate);
  const size_t from = static_cast<size_t>(rate);
  EXPECT_GT(audio_test::energy(output, from), 9.0 * audio_test::energy(input, from));
}

TEST(AudioProcessing, HighPassFilterRemovesDc) {
  Config config;
  config.high_pass_filter.enabled = true;
  auto module = makeModule(config);
  ASSERT_TRUE(module);
  const int rate = 48000;
  const auto input = audio_test::tone(static_cast<size_t>(rate) * 2, rate, 1000.0, 1000.0, 6000.0);
  const auto output = processCapture(*module, input, rate);
  double sum = 0.0;
  for (size_t i = static_cast<size_t>(rate); i < output.size(); ++i) sum += output[i];
  EXPECT_LT(std::abs(sum / static_cast<double>(rate)), 100.0);
  // The tone itself stays.
  EXPECT_GT(audio_test::energy(output, static_cast<size_t>(rate)), 0.5 * 1000.0 * 1000.0 / 2.0 * rate);
}

TEST(AudioProcessing, OwnGainStagesScaleTheSignal) {
  Config config;
  config.pre_amplifier.enabled = true;
  config.pre_amplifier.fixed_gain_factor = 2.0f;
  config.capture_level_adjustment.enabled = true;
  config.capture_level_adjustment.post_gain_factor = 1.5f;
  auto module = makeModule(config);
  ASSERT_TRUE(module);
  const int rate = 16000;
  const auto input = audio_test::tone(static_cast<size_t>(rate), rate, 500.0, 1000.0);
  auto output = processCapture(*module, input, rate);
  const size_t from = static_cast<size_t>(rate / 2);
  EXPECT_NEAR(audio_test::energy(output, from) / audio_test::energy(input, from), 9.0, 0.5);

  // A run-time post gain replaces the config's from the next chunk on.
  module->SetRuntimeSetting(AudioProcessing::RuntimeSetting::CreateCapturePostGain(0.5f));
  output = processCapture(*module, input, rate);
  EXPECT_NEAR(audio_test::energy(output, from) / audio_test::energy(input, from), 1.0, 0.1);
  EXPECT_EQ(module->GetConfig().capture_level_adjustment.post_gain_factor, 0.5f);
}

TEST(AudioProcessing, SecondGainControllerLiftsQuietSpeechWithinItsLimit) {
  Config config;
  config.gain_controller2.enabled = true;
  config.gain_controller2.adaptive_digital.enabled = true;
  config.gain_controller2.adaptive_digital.max_gain_change_db_per_second = 30.0f;
  auto module = makeModule(config);
  ASSERT_TRUE(module);
  const int rate = 16000;
  const auto input = audio_test::bursts(static_cast<size_t>(rate) * 6, rate, 600.0, 11);
  const auto output = processCapture(*module, input, rate);
  const size_t from = static_cast<size_t>(rate) * 4;
  const double ratio = audio_test::energy(output, from) / audio_test::energy(input, from);
  EXPECT_GT(ratio, 4.0);
  // Never more than the 30 dB maximum.
  EXPECT_LT(ratio, 1000.0 * 1.01);
}

// Writes every call into one shared log.
struct CallLog {
  std::vector<std::string> calls;
  void add(std::string call) { calls.push_back(std::move(call)); }
  size_t indexOf(const std::string& call) const {
    return static_cast<size_t>(std::find(calls.begin(), calls.end(), call) - calls.begin());
  }
};

class LoggingProcessing : public webrtc::CustomProcessing {
public:
  LoggingProcessing(std::string name, CallLog& log) : m_name(std::move(name)), m_log(log) {}
  void Initialize(int rate, int channels) override {
    m_log.add(m_name + ".Initialize(" + std::to_string(rate) + "," + std::to_string(channels) + ")");
  }
  void Process(webrtc::AudioBuffer* audio) override {
    m_log.add(m_name + ".Process(" + std::to_string(audio->num_frames()) + "x" + std::to_string(audio->num_channels()) +
              ")");
    // Halve, so the caller sees the stage worked on its data.
    for (size_t i = 0; i < audio->num_frames(); ++i) audio->channels()[0][i] *= 0.5f;
  }
  std::string ToString() const override { return m_name; }
  void SetRuntimeSetting(AudioProcessing::RuntimeSetting setting) override {
    m_log.add(m_name + ".Setting(" + std::to_string(static_cast<int>(setting.type())) + ")");
  }

private:
  std::string m_name;
  CallLog& m_log;
};

class LoggingAnalyzer : public webrtc::CustomAudioAnalyzer {
public:
  explicit LoggingAnalyzer(CallLog& log) : m_log(log) {}
  void Initialize(int rate, int channels) override {
    m_log.add("analyzer.Initialize(" + std::to_string(rate) + "," + std::to_string(channels) + ")");
  }
  void Analyze(const webrtc::AudioBuffer* audio) override {
    m_log.add("analyzer.Analyze(" + std::to_string(audio->num_frames()) + ")");
  }
  std::string ToString() const override { return "analyzer"; }

private:
  CallLog& m_log;
};

class LoggingDetector : public webrtc::EchoDetector {
public:
  explicit LoggingDetector(CallLog& log) : m_log(log) {}
  void Initialize(int captureRate, int captureChannels, int renderRate, int renderChannels) override {
    m_log.add("detector.Initialize(" + std::to_string(captureRate) + "," + std::to_string(captureChannels) + "," +
              std::to_string(renderRate) + "," + std::to_string(renderChannels) + ")");
  }
  void AnalyzeRenderAudio(rtc::ArrayView<const float> audio) override {
    m_log.add("detector.Render(" + std::to_string(audio.size()) + ")");
  }
  void AnalyzeCaptureAudio(rtc::ArrayView<const float> audio) override {
    m_log.add("detector.Capture(" + std::to_string(audio.size()) + ")");
  }
  Metrics GetMetrics() const override { return Metrics{0.25, 0.5}; }

private:
  CallLog& m_log;
};

class LoggingEchoControl : public webrtc::EchoControl {
public:
  explicit LoggingEchoControl(CallLog& log) : m_log(log) {}
  void AnalyzeRender(webrtc::AudioBuffer*) override { m_log.add("echo.AnalyzeRender"); }
  void AnalyzeCapture(webrtc::AudioBuffer*) override { m_log.add("echo.AnalyzeCapture"); }
  void ProcessCapture(webrtc::AudioBuffer*, bool) override { m_log.add("echo.ProcessCapture"); }
  void ProcessCapture(webrtc::AudioBuffer*, webrtc::AudioBuffer*, bool) override { m_log.add("echo.ProcessCapture"); }
  Metrics GetMetrics() const override { return Metrics{12.0, 20.0, 30}; }
  void SetAudioBufferDelay(int delay) override { m_log.add("echo.Delay(" + std::to_string(delay) + ")"); }
  bool ActiveProcessing() const override { return true; }

private:
  CallLog& m_log;
};

class LoggingEchoControlFactory : public webrtc::EchoControlFactory {
public:
  explicit LoggingEchoControlFactory(CallLog& log) : m_log(log) {}
  std::unique_ptr<webrtc::EchoControl> Create(int rate, int renderChannels, int captureChannels) override {
    m_log.add("echo.Create(" + std::to_string(rate) + "," + std::to_string(renderChannels) + "," +
              std::to_string(captureChannels) + ")");
    return std::make_unique<LoggingEchoControl>(m_log);
  }

private:
  CallLog& m_log;
};

class LoggingDump : public webrtc::AecDump {
public:
  explicit LoggingDump(CallLog& log) : m_log(log) {}
  void AddCaptureStreamInput(const int16_t* const, int channels, int frames) override {
    m_log.add("dump.CaptureIn(" + std::to_string(channels) + "x" + std::to_string(frames) + ")");
  }
  void AddCaptureStreamOutput(const int16_t* const, int channels, int frames) override {
    m_log.add("dump.CaptureOut(" + std::to_string(channels) + "x" + std::to_string(frames) + ")");
  }
  void WriteRenderStreamMessage(const int16_t* const, int channels, int frames) override {
    m_log.add("dump.Render(" + std::to_string(channels) + "x" + std::to_string(frames) + ")");
  }

private:
  CallLog& m_log;
};

TEST(AudioProcessing, CustomStagesRunInOrderWithTheProcessingFormat) {
  CallLog log;
  auto detector = rtc::make_ref_counted<LoggingDetector>(log);
  auto module = webrtc::AudioProcessingBuilder()
                    .SetCapturePostProcessing(std::make_unique<LoggingProcessing>("post", log))
                    .SetRenderPreProcessing(std::make_unique<LoggingProcessing>("pre", log))
                    .SetCaptureAnalyzer(std::make_unique<LoggingAnalyzer>(log))
                    .SetEchoDetector(detector)
                    .SetEchoControlFactory(std::make_unique<LoggingEchoControlFactory>(log))
                    .Create();
  ASSERT_TRUE(module);
  Config config;
  config.echo_canceller.enabled = true;
  module->ApplyConfig(config);
  module->AttachAecDump(std::make_unique<LoggingDump>(log));
  module->set_stream_delay_ms(20);

  // Stereo 44.1 kHz in and out: processed as mono at 48 kHz.
  const StreamConfig format(44100, 2);
  auto input = audio_test::tone(format.num_samples(), 44100, 300.0, 4000.0);
  std::vector<int16_t> output(format.num_samples());
  ASSERT_EQ(module->ProcessReverseStream(input.data(), format, format, output.data()), AudioProcessing::kNoError);
  ASSERT_EQ(module->ProcessStream(input.data(), format, format, output.data()), AudioProcessing::kNoError);

  const std::vector<std::string> expectedOrder = {
      "pre.Initialize(48000,1)", "dump.Render(2x441)",       "pre.Process(480x1)",           "detector.Render(480)",
      "echo.Create(48000,1,1)",  "post.Initialize(48000,1)", "analyzer.Initialize(48000,1)", "dump.CaptureIn(2x441)",
      "echo.AnalyzeCapture",     "echo.Delay(20)",           "echo.ProcessCapture",          "post.Process(480x1)",
      "detector.Capture(480)",   "analyzer.Analyze(480)",    "dump.CaptureOut(2x441)"};
  size_t last = 0;
  for (const auto& call : expectedOrder) {
    const size_t at = log.indexOf(call);
    ASSERT_LT(at, log.calls.size()) << call << " missing; log: " << testing::PrintToString(log.calls);
    EXPECT_GE(at, last) << call << " out of order; log: " << testing::PrintToString(log.calls);
    last = at;
  }
  EXPECT_NE(log.indexOf("detector.Initialize(48000,1,48000,1)"), log.calls.size());

  // Settings reach the stage of their side with the next chunk of that side.
  module->SetRuntimeSetting(AudioProcessing::RuntimeSetting::CreateCaptureOutputUsedSetting(false));
  module->SetRuntimeSetting(AudioProcessing::RuntimeSetting::CreatePlayoutVolumeChange(50));
  const std::string captureSetting =
      "post.Setting(" + std::to_string(static_cast<int>(AudioProcessing::RuntimeSetting::Type::kCaptureOutputUsed)) +
      ")";
  const std::string renderSetting =
      "pre.Setting(" + std::to_string(static_cast<int>(AudioProcessing::RuntimeSetting::Type::kPlayoutVolumeChange)) +
      ")";
  EXPECT_EQ(log.indexOf(captureSetting), log.calls.size());
  ASSERT_EQ(module->ProcessStream(input.data(), format, format, output.data()), AudioProcessing::kNoError);
  EXPECT_NE(log.indexOf(captureSetting), log.calls.size());
  EXPECT_EQ(log.indexOf(renderSetting), log.calls.size());
  ASSERT_EQ(module->ProcessReverseStream(input.data(), format, format, output.data()), AudioProcessing::kNoError);
  EXPECT_NE(log.indexOf(renderSetting), log.calls.size());
  // Render after the echo controller exists feeds it too.
  EXPECT_NE(log.indexOf("echo.AnalyzeRender"), log.calls.size());

  const auto stats = module->GetStatistics();
  EXPECT_EQ(stats.residual_echo_likelihood, 0.25);
  EXPECT_EQ(stats.echo_return_loss, 12.0);
  EXPECT_EQ(stats.delay_ms, 30);

  // A new format starts the stages again.
  const StreamConfig narrow(16000, 1);
  std::vector<int16_t> narrowIn(narrow.num_samples(), 100);
  std::vector<int16_t> narrowOut(narrow.num_samples());
  ASSERT_EQ(module->ProcessStream(narrowIn.data(), narrow, narrow, narrowOut.data()), AudioProcessing::kNoError);
  EXPECT_NE(log.indexOf("post.Initialize(16000,1)"), log.calls.size());
  EXPECT_NE(log.indexOf("echo.Create(16000,1,1)"), log.calls.size());
  module->DetachAecDump();
}

TEST(AudioProcessing, BadInputGivesAnErrorAndLeavesTheOutputAlone) {
  Config config;
  config.noise_suppression.enabled = true;
  auto module = makeModule(config);
  ASSERT_TRUE(module);
  struct Case {
    const char* name;
    StreamConfig input;
    StreamConfig output;
    int expected;
  };
  const std::vector<Case> cases = {
      {"rate 0", StreamConfig(0, 1), StreamConfig(48000, 1), AudioProcessing::kBadSampleRateError},
      {"output rate 0", StreamConfig(48000, 1), StreamConfig(0, 1), AudioProcessing::kBadSampleRateError},
      {"rate not a 10 ms multiple", StreamConfig(44101, 1), StreamConfig(44101, 1),
       AudioProcessing::kBadSampleRateError},
      {"negative rate", StreamConfig(-16000, 1), StreamConfig(16000, 1), AudioProcessing::kBadSampleRateError},
      {"9 channels", StreamConfig(48000, 9), StreamConfig(48000, 1), AudioProcessing::kBadNumberChannelsError},
      {"no channels", StreamConfig(48000, 0), StreamConfig(48000, 1), AudioProcessing::kBadNumberChannelsError},
      {"9 output channels", StreamConfig(48000, 1), StreamConfig(48000, 9), AudioProcessing::kBadNumberChannelsError},
  };
  std::vector<int16_t> input(48000, 1000);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int16_t> output(48000, 0x1234);
    EXPECT_EQ(module->ProcessStream(input.data(), c.input, c.output, output.data()), c.expected);
    EXPECT_EQ(module->ProcessReverseStream(input.data(), c.input, c.output, output.data()), c.expected);
    EXPECT_TRUE(std::all_of(output.begin(), output.end(), [](int16_t v) { return v == 0x1234; }));
    std::vector<float> planes(9 * 480, 0.25f);
    std::vector<float*> pointers;
    for (size_t ch = 0; ch < 9; ++ch) pointers.push_back(&planes[ch * 480]);
    std::vector<float> outPlanes(9 * 480, 0.75f);
    std::vector<float*> outPointers;
    for (size_t ch = 0; ch < 9; ++ch) outPointers.push_back(&outPlanes[ch * 480]);
    EXPECT_EQ(module->ProcessStream(pointers.data(), c.input, c.output, outPointers.data()), c.expected);
    EXPECT_TRUE(std::all_of(outPlanes.begin(), outPlanes.end(), [](float v) { return v == 0.75f; }));
  }
  std::vector<int16_t> output(480, 0x1234);
  const StreamConfig good(48000, 1);
  EXPECT_EQ(module->ProcessStream(nullptr, good, good, output.data()), AudioProcessing::kNullPointerError);
  EXPECT_EQ(module->ProcessStream(input.data(), good, good, static_cast<int16_t*>(nullptr)),
            AudioProcessing::kNullPointerError);
  EXPECT_EQ(module->set_stream_delay_ms(900), AudioProcessing::kBadStreamParameterWarning);
  EXPECT_EQ(module->stream_delay_ms(), 500);
  EXPECT_FALSE(module->PostRuntimeSetting(AudioProcessing::RuntimeSetting()));
  // Nothing was lost: good input still goes through.
  EXPECT_EQ(module->ProcessStream(input.data(), good, good, output.data()), AudioProcessing::kNoError);
}

TEST(AudioProcessing, MobileEchoCancellerAndAnalogGainRunAtEveryRate) {
  for (int rate : {8000, 16000, 32000, 48000}) {
    SCOPED_TRACE(rate);
    Config config;
    config.echo_canceller.enabled = true;
    config.echo_canceller.mobile_mode = true;
    config.noise_suppression.enabled = true;
    config.gain_controller1.enabled = true;
    config.gain_controller1.mode = Config::GainController1::kAdaptiveAnalog;
    config.gain_controller1.analog_gain_controller.enabled = false;
    auto module = makeModule(config);
    ASSERT_TRUE(module);
    module->set_stream_analog_level(100);
    const auto input = audio_test::bursts(static_cast<size_t>(rate) * 3, rate, 300.0, 5);
    const StreamConfig format(rate, 1);
    std::vector<int16_t> output(format.num_samples());
    for (size_t at = 0; at + format.num_samples() <= input.size(); at += format.num_samples()) {
      ASSERT_EQ(module->ProcessReverseStream(&input[at], format, format, output.data()), AudioProcessing::kNoError);
      module->set_stream_delay_ms(10);
      module->set_stream_analog_level(module->recommended_stream_analog_level());
      ASSERT_EQ(module->ProcessStream(&input[at], format, format, output.data()), AudioProcessing::kNoError);
    }
    // A quiet microphone is asked to go up.
    EXPECT_GT(module->recommended_stream_analog_level(), 100);
  }
}

// The settings the call applies, with the analog controller on and off.
Config callConfig(bool analogAgc) {
  Config c;
  c.pipeline.maximum_internal_processing_rate = 48000;
  c.pipeline.capture_downmix_method = Config::Pipeline::DownmixMethod::kAverageChannels;
  c.capture_level_adjustment.analog_mic_gain_emulation.initial_level = 255;
  c.high_pass_filter.enabled = true;
  c.high_pass_filter.apply_in_full_band = true;
  c.echo_canceller.enabled = true;
  c.echo_canceller.enforce_high_pass_filtering = true;
  c.noise_suppression.enabled = true;
  c.noise_suppression.level = Config::NoiseSuppression::kLow;
  auto& gc1 = c.gain_controller1;
  gc1.enabled = analogAgc;
  gc1.mode = Config::GainController1::kAdaptiveAnalog;
  gc1.target_level_dbfs = 3;
  gc1.compression_gain_db = 9;
  gc1.enable_limiter = true;
  gc1.analog_gain_controller.enabled = true;
  gc1.analog_gain_controller.startup_min_volume = 0;
  gc1.analog_gain_controller.clipped_level_min = 70;
  gc1.analog_gain_controller.enable_digital_adaptive = !analogAgc;
  gc1.analog_gain_controller.clipping_predictor.enabled = analogAgc;
  auto& gc2 = c.gain_controller2;
  gc2.enabled = true;
  gc2.adaptive_digital.enabled = true;
  gc2.adaptive_digital.headroom_db = 6;
  gc2.adaptive_digital.max_gain_db = 30;
  gc2.adaptive_digital.initial_gain_db = 8;
  gc2.adaptive_digital.max_gain_change_db_per_second = 3;
  gc2.adaptive_digital.max_output_noise_level_dbfs = -50;
  return c;
}

TEST(AudioProcessing, TheCallsSettingsRunAndKeepTheirText) {
  for (bool analogAgc : {true, false}) {
    SCOPED_TRACE(analogAgc);
    const Config config = callConfig(analogAgc);
    auto module = makeModule(config);
    ASSERT_TRUE(module);
    const int rate = 48000;
    const StreamConfig stereo(rate, 2);
    const auto render = audio_test::bursts(static_cast<size_t>(rate) * 3, rate, 5000.0, 1);
    const auto talk = audio_test::bursts(static_cast<size_t>(rate) * 3, rate, 2000.0, 2);
    std::vector<int16_t> renderStereo(stereo.num_samples());
    std::vector<int16_t> captureStereo(stereo.num_samples());
    std::vector<int16_t> out(stereo.num_samples());
    double outEnergy = 0.0;
    int level = 128;
    for (size_t at = 0; at + stereo.num_frames() <= render.size(); at += stereo.num_frames()) {
      for (size_t i = 0; i < stereo.num_frames(); ++i) {
        renderStereo[2 * i] = renderStereo[2 * i + 1] = render[at + i];
        captureStereo[2 * i] = captureStereo[2 * i + 1] = talk[at + i];
      }
      ASSERT_EQ(module->ProcessReverseStream(renderStereo.data(), stereo, stereo, out.data()), 0);
      module->set_stream_delay_ms(30);
      module->set_stream_analog_level(level);
      ASSERT_EQ(module->ProcessStream(captureStereo.data(), stereo, stereo, out.data()), 0);
      level = module->recommended_stream_analog_level();
      ASSERT_GE(level, 0);
      ASSERT_LE(level, 255);
      outEnergy += audio_test::energy(out);
    }
    EXPECT_GT(outEnergy, 0.0);
    // What the call compares to see whether the module drifted.
    EXPECT_EQ(module->GetConfig().ToString(), config.ToString());
    EXPECT_EQ(module->num_proc_channels(), 1u);
    EXPECT_EQ(module->proc_sample_rate_hz(), 48000);
  }
}

TEST(AudioProcessing, CaptureRenderAndSettingsFromThreeThreads) {
  CallLog log;
  auto module = webrtc::AudioProcessingBuilder()
                    .SetCapturePostProcessing(std::make_unique<LoggingProcessing>("post", log))
                    .SetEchoDetector(webrtc::CreateEchoDetector())
                    .Create();
  ASSERT_TRUE(module);
  module->ApplyConfig(callConfig(true));
  const StreamConfig format(48000, 1);
  const auto signal = audio_test::bursts(48000, 48000, 3000.0, 4);
  std::atomic<int> errors{0};
  auto run = [&](bool capture) {
    std::vector<int16_t> out(format.num_samples());
    for (int round = 0; round < 3; ++round) {
      for (size_t at = 0; at + format.num_samples() <= signal.size(); at += format.num_samples()) {
        const int result = capture ? module->ProcessStream(&signal[at], format, format, out.data())
                                   : module->ProcessReverseStream(&signal[at], format, format, out.data());
        if (result != AudioProcessing::kNoError) ++errors;
      }
    }
  };
  std::thread captureThread(run, true);
  std::thread renderThread(run, false);
  for (int i = 0; i < 200; ++i) {
    Config config = module->GetConfig();
    config.noise_suppression.level = i % 2 == 0 ? Config::NoiseSuppression::kHigh : Config::NoiseSuppression::kLow;
    module->ApplyConfig(config);
    module->SetRuntimeSetting(AudioProcessing::RuntimeSetting::CreateCaptureOutputUsedSetting(i % 3 != 0));
    module->set_stream_delay_ms(i % 100);
    (void)module->GetStatistics();
  }
  captureThread.join();
  renderThread.join();
  EXPECT_EQ(errors.load(), 0);
  EXPECT_EQ(module->GetConfig().noise_suppression.level, Config::NoiseSuppression::kLow);
}

}  // namespace
