#include "api/audio/echo_control.h"
#include "api/make_ref_counted.h"
#include "audio_processing/audio_processing_impl.h"
#include "modules/audio_processing/include/audio_processing.h"

namespace webrtc {
inline namespace audio_layer {

AudioProcessingBuilder::AudioProcessingBuilder() = default;
AudioProcessingBuilder::~AudioProcessingBuilder() = default;

AudioProcessingBuilder& AudioProcessingBuilder::SetConfig(const AudioProcessing::Config& config) {
  m_config = config;
  return *this;
}

AudioProcessingBuilder& AudioProcessingBuilder::SetEchoControlFactory(
    std::unique_ptr<EchoControlFactory> echo_control_factory) {
  m_echoControlFactory = std::move(echo_control_factory);
  return *this;
}

AudioProcessingBuilder& AudioProcessingBuilder::SetCapturePostProcessing(
    std::unique_ptr<CustomProcessing> capture_post_processing) {
  m_capturePostProcessing = std::move(capture_post_processing);
  return *this;
}

AudioProcessingBuilder& AudioProcessingBuilder::SetRenderPreProcessing(
    std::unique_ptr<CustomProcessing> render_pre_processing) {
  m_renderPreProcessing = std::move(render_pre_processing);
  return *this;
}

AudioProcessingBuilder& AudioProcessingBuilder::SetEchoDetector(rtc::scoped_refptr<EchoDetector> echo_detector) {
  m_echoDetector = std::move(echo_detector);
  return *this;
}

AudioProcessingBuilder& AudioProcessingBuilder::SetCaptureAnalyzer(
    std::unique_ptr<CustomAudioAnalyzer> capture_analyzer) {
  m_captureAnalyzer = std::move(capture_analyzer);
  return *this;
}

rtc::scoped_refptr<AudioProcessing> AudioProcessingBuilder::Create() {
  webrtc_engine::AudioProcessingImpl::Stages stages;
  stages.echoControlFactory = std::move(m_echoControlFactory);
  stages.capturePostProcessing = std::move(m_capturePostProcessing);
  stages.renderPreProcessing = std::move(m_renderPreProcessing);
  stages.echoDetector = std::move(m_echoDetector);
  stages.captureAnalyzer = std::move(m_captureAnalyzer);
  auto module = rtc::make_ref_counted<webrtc_engine::AudioProcessingImpl>(m_config, std::move(stages));
  if (!module->valid()) return nullptr;
  return module;
}

}  // namespace audio_layer
}  // namespace webrtc
