#include "audio_device/dummy_audio_device_module.h"

namespace webrtc_engine {

int32_t DummyAudioDeviceModule::ActiveAudioLayer(AudioLayer* audioLayer) const {
  if (audioLayer == nullptr) return -1;
  *audioLayer = kDummyAudio;
  return 0;
}

int32_t DummyAudioDeviceModule::Init() {
  m_initialized = true;
  return 0;
}

int32_t DummyAudioDeviceModule::Terminate() {
  m_initialized = false;
  return 0;
}

}  // namespace webrtc_engine
