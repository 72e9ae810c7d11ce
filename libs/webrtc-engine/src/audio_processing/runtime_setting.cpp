#include "modules/audio_processing/include/audio_processing.h"

namespace webrtc {
inline namespace audio_layer {

AudioProcessing::RuntimeSetting AudioProcessing::RuntimeSetting::CreateCapturePreGain(float gain) {
  RuntimeSetting setting;
  setting.m_type = Type::kCapturePreGain;
  setting.m_payload = Payload::kFloat;
  setting.m_float = gain;
  return setting;
}

AudioProcessing::RuntimeSetting AudioProcessing::RuntimeSetting::CreateCapturePostGain(float gain) {
  RuntimeSetting setting = CreateCapturePreGain(gain);
  setting.m_type = Type::kCapturePostGain;
  return setting;
}

AudioProcessing::RuntimeSetting AudioProcessing::RuntimeSetting::CreateCompressionGainDb(int gain_db) {
  RuntimeSetting setting;
  setting.m_type = Type::kCaptureCompressionGain;
  setting.m_payload = Payload::kInt;
  setting.m_int = gain_db;
  return setting;
}

AudioProcessing::RuntimeSetting AudioProcessing::RuntimeSetting::CreateCaptureFixedPostGain(float gain_db) {
  RuntimeSetting setting = CreateCapturePreGain(gain_db);
  setting.m_type = Type::kCaptureFixedPostGain;
  return setting;
}

AudioProcessing::RuntimeSetting AudioProcessing::RuntimeSetting::CreatePlayoutAudioDeviceChange(
    PlayoutAudioDeviceInfo audio_device) {
  RuntimeSetting setting;
  setting.m_type = Type::kPlayoutAudioDeviceChange;
  setting.m_payload = Payload::kDevice;
  setting.m_device = audio_device;
  return setting;
}

AudioProcessing::RuntimeSetting AudioProcessing::RuntimeSetting::CreatePlayoutVolumeChange(int volume) {
  RuntimeSetting setting = CreateCompressionGainDb(volume);
  setting.m_type = Type::kPlayoutVolumeChange;
  return setting;
}

AudioProcessing::RuntimeSetting AudioProcessing::RuntimeSetting::CreateCustomRenderSetting(float payload) {
  RuntimeSetting setting = CreateCapturePreGain(payload);
  setting.m_type = Type::kCustomRenderProcessingRuntimeSetting;
  return setting;
}

AudioProcessing::RuntimeSetting AudioProcessing::RuntimeSetting::CreateCaptureOutputUsedSetting(
    bool capture_output_used) {
  RuntimeSetting setting;
  setting.m_type = Type::kCaptureOutputUsed;
  setting.m_payload = Payload::kBool;
  setting.m_bool = capture_output_used;
  return setting;
}

bool AudioProcessing::RuntimeSetting::GetFloat(float* value) const {
  if (m_payload != Payload::kFloat || value == nullptr) return false;
  *value = m_float;
  return true;
}

bool AudioProcessing::RuntimeSetting::GetInt(int* value) const {
  if (m_payload != Payload::kInt || value == nullptr) return false;
  *value = m_int;
  return true;
}

bool AudioProcessing::RuntimeSetting::GetBool(bool* value) const {
  if (m_payload != Payload::kBool || value == nullptr) return false;
  *value = m_bool;
  return true;
}

bool AudioProcessing::RuntimeSetting::GetPlayoutAudioDeviceInfo(PlayoutAudioDeviceInfo* value) const {
  if (m_payload != Payload::kDevice || value == nullptr) return false;
  *value = m_device;
  return true;
}

void CustomProcessing::SetRuntimeSetting(AudioProcessing::RuntimeSetting) {}

}  // namespace audio_layer
}  // namespace webrtc
