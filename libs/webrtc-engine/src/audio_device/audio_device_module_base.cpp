#include "audio_device/audio_device_module_base.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "modules/audio_device/include/test_audio_device_module.h"

namespace webrtc_engine {

namespace {

void copyText(const std::string& text, char* out, size_t size) {
  const size_t length = std::min(text.size(), size - 1);
  std::memcpy(out, text.data(), length);
  out[length] = '\0';
}

}  // namespace

template <class Interface>
int32_t AudioDeviceModuleBase<Interface>::ActiveAudioLayer(AudioLayer* audioLayer) const {
  if (audioLayer == nullptr) return -1;
  *audioLayer = m_layer;
  return 0;
}

template <class Interface>
int32_t AudioDeviceModuleBase<Interface>::RegisterAudioCallback(webrtc::AudioTransport* audioCallback) {
  std::lock_guard<std::mutex> lock(m_transportMutex);
  m_transport = audioCallback;
  return 0;
}

template <class Interface>
int32_t AudioDeviceModuleBase<Interface>::Init() {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_initialized) return 0;
  if (BackendInit() != 0) return -1;
  m_recording.devices = BackendDevices(AudioDirection::kRecording);
  m_playout.devices = BackendDevices(AudioDirection::kPlayout);
  m_initialized = true;
  return 0;
}

template <class Interface>
int32_t AudioDeviceModuleBase<Interface>::Terminate() {
  std::lock_guard<std::mutex> lock(m_mutex);
  terminateLocked();
  return 0;
}

template <class Interface>
void AudioDeviceModuleBase<Interface>::terminateLocked() {
  if (!m_initialized) return;
  for (AudioDirection direction : {AudioDirection::kRecording, AudioDirection::kPlayout}) {
    Side& s = side(direction);
    if (s.streamInitialized) BackendStopStream(direction);
    if (s.deviceOpen) BackendCloseDevice(direction);
    s = Side{};
  }
  BackendTerminate();
  m_initialized = false;
}

template <class Interface>
bool AudioDeviceModuleBase<Interface>::Initialized() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_initialized;
}

template <class Interface>
int16_t AudioDeviceModuleBase<Interface>::countDevices(AudioDirection direction) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_initialized) return -1;
  Side& s = side(direction);
  s.devices = BackendDevices(direction);
  return static_cast<int16_t>(std::min<size_t>(s.devices.size(), INT16_MAX));
}

template <class Interface>
int32_t AudioDeviceModuleBase<Interface>::deviceName(AudioDirection direction, uint16_t index, char* name, char* guid) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_initialized || name == nullptr) return -1;
  const Side& s = side(direction);
  if (index >= s.devices.size()) return -1;
  copyText(s.devices[index].name, name, webrtc::kAdmMaxDeviceNameSize);
  if (guid != nullptr) copyText(s.devices[index].guid, guid, webrtc::kAdmMaxGuidSize);
  return 0;
}

template <class Interface>
int32_t AudioDeviceModuleBase<Interface>::setDevice(AudioDirection direction, uint16_t index) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_initialized) return -1;
  Side& s = side(direction);
  // The stream was built for the old device; the caller stops it first.
  if (s.streamInitialized) return -1;
  if (index >= s.devices.size()) return -1;
  if (s.deviceOpen) {
    BackendCloseDevice(direction);
    s.deviceOpen = false;
  }
  s.index = index;
  return 0;
}

template <class Interface>
int32_t AudioDeviceModuleBase<Interface>::openDevice(AudioDirection direction) {
  Side& s = side(direction);
  if (s.running) return -1;
  if (s.deviceOpen) return 0;
  if (s.index >= s.devices.size()) return -1;
  if (BackendOpenDevice(direction, s.index) != 0) return -1;
  s.deviceOpen = true;
  return 0;
}

template <class Interface>
int32_t AudioDeviceModuleBase<Interface>::isAvailable(AudioDirection direction, bool* available) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_initialized || available == nullptr) return -1;
  const Side& s = side(direction);
  *available = s.streamInitialized || (s.index < s.devices.size() && (s.deviceOpen || openDevice(direction) == 0));
  return 0;
}

template <class Interface>
int32_t AudioDeviceModuleBase<Interface>::initStream(AudioDirection direction) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_initialized) return -1;
  Side& s = side(direction);
  if (s.running) return -1;
  if (s.streamInitialized) return 0;
  if (openDevice(direction) != 0) return -1;
  if (BackendInitStream(direction, s.stereo ? 2 : 1) != 0) return -1;
  s.streamInitialized = true;
  return 0;
}

template <class Interface>
int32_t AudioDeviceModuleBase<Interface>::startStream(AudioDirection direction) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_initialized) return -1;
  Side& s = side(direction);
  if (!s.streamInitialized) return -1;
  if (s.running) return 0;
  if (BackendStartStream(direction) != 0) return -1;
  s.running = true;
  return 0;
}

template <class Interface>
int32_t AudioDeviceModuleBase<Interface>::stopStream(AudioDirection direction) {
  std::lock_guard<std::mutex> lock(m_mutex);
  Side& s = side(direction);
  if (!s.streamInitialized) return 0;
  BackendStopStream(direction);
  s.streamInitialized = false;
  s.running = false;
  return 0;
}

template <class Interface>
int32_t AudioDeviceModuleBase<Interface>::volumeIsAvailable(AudioDirection direction, bool* available) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_initialized || available == nullptr) return -1;
  // Like the platform modules: asking opens the device.
  *available = (side(direction).deviceOpen || openDevice(direction) == 0) && BackendHasVolume(direction);
  return 0;
}

template <class Interface>
int32_t AudioDeviceModuleBase<Interface>::setVolume(AudioDirection direction, uint32_t volume) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_initialized || !side(direction).deviceOpen || volume > kMaxVolume) return -1;
  if (!BackendHasVolume(direction)) return -1;
  if (!BackendSetVolume(direction, static_cast<double>(volume) / kMaxVolume)) return -1;
  if (direction == AudioDirection::kRecording) m_micLevel = volume;
  return 0;
}

template <class Interface>
int32_t AudioDeviceModuleBase<Interface>::volume(AudioDirection direction, uint32_t* volume) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_initialized || volume == nullptr || !side(direction).deviceOpen) return -1;
  const std::optional<double> value = BackendVolume(direction);
  if (!value) return -1;
  *volume = static_cast<uint32_t>(std::lround(std::clamp(*value, 0.0, 1.0) * kMaxVolume));
  return 0;
}

template <class Interface>
int32_t AudioDeviceModuleBase<Interface>::volumeBound(AudioDirection direction, uint32_t* value, uint32_t bound) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_initialized || value == nullptr || !side(direction).deviceOpen || !BackendHasVolume(direction)) return -1;
  *value = bound;
  return 0;
}

template <class Interface>
int32_t AudioDeviceModuleBase<Interface>::muteIsAvailable(AudioDirection direction, bool* available) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_initialized || available == nullptr) return -1;
  *available = (side(direction).deviceOpen || openDevice(direction) == 0) && BackendHasMute(direction);
  return 0;
}

template <class Interface>
int32_t AudioDeviceModuleBase<Interface>::setMute(AudioDirection direction, bool enable) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_initialized || !side(direction).deviceOpen || !BackendHasMute(direction)) return -1;
  return BackendSetMute(direction, enable) ? 0 : -1;
}

template <class Interface>
int32_t AudioDeviceModuleBase<Interface>::mute(AudioDirection direction, bool* enabled) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_initialized || enabled == nullptr || !side(direction).deviceOpen) return -1;
  const std::optional<bool> value = BackendMute(direction);
  if (!value) return -1;
  *enabled = *value;
  return 0;
}

template <class Interface>
int32_t AudioDeviceModuleBase<Interface>::stereoIsAvailable(AudioDirection direction, bool* available) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_initialized || available == nullptr) return -1;
  const Side& s = side(direction);
  *available = s.index < s.devices.size() && BackendStereoAvailable(direction, s.index);
  return 0;
}

template <class Interface>
int32_t AudioDeviceModuleBase<Interface>::setStereo(AudioDirection direction, bool enable) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_initialized) return -1;
  Side& s = side(direction);
  // The channel count is fixed when the stream is built.
  if (s.streamInitialized) return -1;
  if (enable && !(s.index < s.devices.size() && BackendStereoAvailable(direction, s.index))) return -1;
  s.stereo = enable;
  return 0;
}

template <class Interface>
int32_t AudioDeviceModuleBase<Interface>::stereo(AudioDirection direction, bool* enabled) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_initialized || enabled == nullptr) return -1;
  *enabled = side(direction).stereo;
  return 0;
}

template <class Interface>
int32_t AudioDeviceModuleBase<Interface>::PlayoutDelay(uint16_t* delayMS) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_initialized || delayMS == nullptr) return -1;
  *delayMS = BackendPlayoutDelayMs();
  return 0;
}

template <class Interface>
void AudioDeviceModuleBase<Interface>::DeliverRecorded(const int16_t* samples, size_t frames, size_t channels,
                                                       int sampleRateHz, uint32_t delayMs) {
  std::lock_guard<std::mutex> lock(m_transportMutex);
  if (m_transport == nullptr) return;
  uint32_t newMicLevel = 0;
  m_transport->RecordedDataIsAvailable(samples, frames, sizeof(int16_t) * channels, channels,
                                       static_cast<uint32_t>(sampleRateHz), delayMs, 0, m_micLevel.load(), false,
                                       newMicLevel, std::nullopt);
}

template <class Interface>
size_t AudioDeviceModuleBase<Interface>::PullPlayout(int16_t* samples, size_t frames, size_t channels,
                                                     int sampleRateHz) {
  size_t written = 0;
  {
    std::lock_guard<std::mutex> lock(m_transportMutex);
    if (m_transport != nullptr) {
      int64_t elapsedMs = -1;
      int64_t ntpMs = -1;
      if (m_transport->NeedMorePlayData(frames, sizeof(int16_t) * channels, channels,
                                        static_cast<uint32_t>(sampleRateHz), samples, written, &elapsedMs,
                                        &ntpMs) != 0) {
        written = 0;
      }
    }
  }
  written = std::min(written, frames);
  std::fill(samples + written * channels, samples + frames * channels, int16_t{0});
  return written;
}

// The public calls, each the shared routine for its direction.

template <class Interface>
int16_t AudioDeviceModuleBase<Interface>::PlayoutDevices() {
  return countDevices(AudioDirection::kPlayout);
}
template <class Interface>
int16_t AudioDeviceModuleBase<Interface>::RecordingDevices() {
  return countDevices(AudioDirection::kRecording);
}
template <class Interface>
int32_t AudioDeviceModuleBase<Interface>::PlayoutDeviceName(uint16_t index, char name[webrtc::kAdmMaxDeviceNameSize],
                                                            char guid[webrtc::kAdmMaxGuidSize]) {
  return deviceName(AudioDirection::kPlayout, index, name, guid);
}
template <class Interface>
int32_t AudioDeviceModuleBase<Interface>::RecordingDeviceName(uint16_t index, char name[webrtc::kAdmMaxDeviceNameSize],
                                                              char guid[webrtc::kAdmMaxGuidSize]) {
  return deviceName(AudioDirection::kRecording, index, name, guid);
}
template <class Interface>
int32_t AudioDeviceModuleBase<Interface>::SetPlayoutDevice(uint16_t index) {
  return setDevice(AudioDirection::kPlayout, index);
}
template <class Interface>
int32_t AudioDeviceModuleBase<Interface>::SetPlayoutDevice(WindowsDeviceType) {
  return -1;  // a Windows notion
}
template <class Interface>
int32_t AudioDeviceModuleBase<Interface>::SetRecordingDevice(uint16_t index) {
  return setDevice(AudioDirection::kRecording, index);
}
template <class Interface>
int32_t AudioDeviceModuleBase<Interface>::SetRecordingDevice(WindowsDeviceType) {
  return -1;
}
template <class Interface>
int32_t AudioDeviceModuleBase<Interface>::PlayoutIsAvailable(bool* available) {
  return isAvailable(AudioDirection::kPlayout, available);
}
template <class Interface>
int32_t AudioDeviceModuleBase<Interface>::InitPlayout() {
  return initStream(AudioDirection::kPlayout);
}
template <class Interface>
bool AudioDeviceModuleBase<Interface>::PlayoutIsInitialized() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_playout.streamInitialized;
}
template <class Interface>
int32_t AudioDeviceModuleBase<Interface>::RecordingIsAvailable(bool* available) {
  return isAvailable(AudioDirection::kRecording, available);
}
template <class Interface>
int32_t AudioDeviceModuleBase<Interface>::InitRecording() {
  return initStream(AudioDirection::kRecording);
}
template <class Interface>
bool AudioDeviceModuleBase<Interface>::RecordingIsInitialized() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_recording.streamInitialized;
}
template <class Interface>
int32_t AudioDeviceModuleBase<Interface>::StartPlayout() {
  return startStream(AudioDirection::kPlayout);
}
template <class Interface>
int32_t AudioDeviceModuleBase<Interface>::StopPlayout() {
  return stopStream(AudioDirection::kPlayout);
}
template <class Interface>
bool AudioDeviceModuleBase<Interface>::Playing() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_playout.running;
}
template <class Interface>
int32_t AudioDeviceModuleBase<Interface>::StartRecording() {
  return startStream(AudioDirection::kRecording);
}
template <class Interface>
int32_t AudioDeviceModuleBase<Interface>::StopRecording() {
  return stopStream(AudioDirection::kRecording);
}
template <class Interface>
bool AudioDeviceModuleBase<Interface>::Recording() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_recording.running;
}
template <class Interface>
int32_t AudioDeviceModuleBase<Interface>::InitSpeaker() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_initialized ? openDevice(AudioDirection::kPlayout) : -1;
}
template <class Interface>
bool AudioDeviceModuleBase<Interface>::SpeakerIsInitialized() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_playout.deviceOpen;
}
template <class Interface>
int32_t AudioDeviceModuleBase<Interface>::InitMicrophone() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_initialized ? openDevice(AudioDirection::kRecording) : -1;
}
template <class Interface>
bool AudioDeviceModuleBase<Interface>::MicrophoneIsInitialized() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_recording.deviceOpen;
}
template <class Interface>
int32_t AudioDeviceModuleBase<Interface>::SpeakerVolumeIsAvailable(bool* available) {
  return volumeIsAvailable(AudioDirection::kPlayout, available);
}
template <class Interface>
int32_t AudioDeviceModuleBase<Interface>::SetSpeakerVolume(uint32_t volume) {
  return setVolume(AudioDirection::kPlayout, volume);
}
template <class Interface>
int32_t AudioDeviceModuleBase<Interface>::SpeakerVolume(uint32_t* volume) const {
  return this->volume(AudioDirection::kPlayout, volume);
}
template <class Interface>
int32_t AudioDeviceModuleBase<Interface>::MaxSpeakerVolume(uint32_t* maxVolume) const {
  return volumeBound(AudioDirection::kPlayout, maxVolume, kMaxVolume);
}
template <class Interface>
int32_t AudioDeviceModuleBase<Interface>::MinSpeakerVolume(uint32_t* minVolume) const {
  return volumeBound(AudioDirection::kPlayout, minVolume, 0);
}
template <class Interface>
int32_t AudioDeviceModuleBase<Interface>::MicrophoneVolumeIsAvailable(bool* available) {
  return volumeIsAvailable(AudioDirection::kRecording, available);
}
template <class Interface>
int32_t AudioDeviceModuleBase<Interface>::SetMicrophoneVolume(uint32_t volume) {
  return setVolume(AudioDirection::kRecording, volume);
}
template <class Interface>
int32_t AudioDeviceModuleBase<Interface>::MicrophoneVolume(uint32_t* volume) const {
  return this->volume(AudioDirection::kRecording, volume);
}
template <class Interface>
int32_t AudioDeviceModuleBase<Interface>::MaxMicrophoneVolume(uint32_t* maxVolume) const {
  return volumeBound(AudioDirection::kRecording, maxVolume, kMaxVolume);
}
template <class Interface>
int32_t AudioDeviceModuleBase<Interface>::MinMicrophoneVolume(uint32_t* minVolume) const {
  return volumeBound(AudioDirection::kRecording, minVolume, 0);
}
template <class Interface>
int32_t AudioDeviceModuleBase<Interface>::SpeakerMuteIsAvailable(bool* available) {
  return muteIsAvailable(AudioDirection::kPlayout, available);
}
template <class Interface>
int32_t AudioDeviceModuleBase<Interface>::SetSpeakerMute(bool enable) {
  return setMute(AudioDirection::kPlayout, enable);
}
template <class Interface>
int32_t AudioDeviceModuleBase<Interface>::SpeakerMute(bool* enabled) const {
  return mute(AudioDirection::kPlayout, enabled);
}
template <class Interface>
int32_t AudioDeviceModuleBase<Interface>::MicrophoneMuteIsAvailable(bool* available) {
  return muteIsAvailable(AudioDirection::kRecording, available);
}
template <class Interface>
int32_t AudioDeviceModuleBase<Interface>::SetMicrophoneMute(bool enable) {
  return setMute(AudioDirection::kRecording, enable);
}
template <class Interface>
int32_t AudioDeviceModuleBase<Interface>::MicrophoneMute(bool* enabled) const {
  return mute(AudioDirection::kRecording, enabled);
}
template <class Interface>
int32_t AudioDeviceModuleBase<Interface>::StereoPlayoutIsAvailable(bool* available) const {
  return stereoIsAvailable(AudioDirection::kPlayout, available);
}
template <class Interface>
int32_t AudioDeviceModuleBase<Interface>::SetStereoPlayout(bool enable) {
  return setStereo(AudioDirection::kPlayout, enable);
}
template <class Interface>
int32_t AudioDeviceModuleBase<Interface>::StereoPlayout(bool* enabled) const {
  return stereo(AudioDirection::kPlayout, enabled);
}
template <class Interface>
int32_t AudioDeviceModuleBase<Interface>::StereoRecordingIsAvailable(bool* available) const {
  return stereoIsAvailable(AudioDirection::kRecording, available);
}
template <class Interface>
int32_t AudioDeviceModuleBase<Interface>::SetStereoRecording(bool enable) {
  return setStereo(AudioDirection::kRecording, enable);
}
template <class Interface>
int32_t AudioDeviceModuleBase<Interface>::StereoRecording(bool* enabled) const {
  return stereo(AudioDirection::kRecording, enabled);
}

template class AudioDeviceModuleBase<webrtc::AudioDeviceModule>;
template class AudioDeviceModuleBase<webrtc::TestAudioDeviceModule>;

}  // namespace webrtc_engine
