#pragma once

// The factory's audio side, between the audio device and the tracks. As the
// device's AudioTransport it takes each captured 10 ms chunk through the
// audio processing module (and the application's frame processor, when
// given) to every microphone source the factory made, and fills the speaker
// with the mix of the remote audio tracks, which it also hands to the audio
// processing module as the echo reference. It registers with the device on
// creation, starts recording when the first microphone source appears and
// playout when the first remote audio track does (playout stops again when
// the last one is removed), and stops both and unregisters when destroyed. Owned by the peer-connection factory; device
// calls run on the worker thread, the transport on the device's threads.

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "api/audio/audio_device.h"
#include "api/audio/audio_frame.h"
#include "api/audio/audio_frame_processor.h"
#include "api/audio/audio_mixer.h"
#include "api/scoped_refptr.h"
#include "common_audio/resampler/push_resampler.h"
#include "modules/audio_processing/include/audio_processing.h"
#include "pc/local_audio_source.h"
#include "tracks/remote_audio_source.h"

namespace rtc {
class Thread;
}  // namespace rtc

namespace webrtc_engine {

class AudioState : public webrtc::AudioTransport {
public:
  struct Config {
    rtc::Thread* workerThread = nullptr;
    // Null: no device, so nothing is captured or played.
    rtc::scoped_refptr<webrtc::AudioDeviceModule> audioDeviceModule;
    // Null: captured audio goes to the sources unprocessed.
    rtc::scoped_refptr<webrtc::AudioProcessing> audioProcessing;
    // Null: our mixer with its defaults.
    rtc::scoped_refptr<webrtc::AudioMixer> audioMixer;
    // Not owned; must outlive the audio state.
    webrtc::AudioFrameProcessor* audioFrameProcessor = nullptr;
  };

  explicit AudioState(Config config);
  ~AudioState() override;
  AudioState(const AudioState&) = delete;
  AudioState& operator=(const AudioState&) = delete;

  const rtc::scoped_refptr<webrtc::AudioMixer>& mixer() const { return m_mixer; }
  const rtc::scoped_refptr<webrtc::AudioProcessing>& audioProcessing() const { return m_config.audioProcessing; }

  // Signaling thread. The source gets the captured audio from now on.
  void addLocalSource(rtc::scoped_refptr<webrtc::LocalAudioSource> source);
  // Signaling thread. The source is mixed into the playout until removed or
  // ended.
  void addRemoteSource(rtc::scoped_refptr<RemoteAudioSource> source);
  void removeRemoteSource(RemoteAudioSource* source);
  size_t remoteSourceCount() const;

  // webrtc::AudioTransport. A chunk that is not 10 ms of 16-bit audio at
  // 8..48 kHz with 1..8 channels is refused (-1) and dropped.
  int32_t RecordedDataIsAvailable(const void* audioSamples, size_t nSamples, size_t nBytesPerSample, size_t nChannels,
                                  uint32_t samplesPerSec, uint32_t totalDelayMS, int32_t clockDrift,
                                  uint32_t currentMicLevel, bool keyPressed, uint32_t& newMicLevel) override;
  int32_t RecordedDataIsAvailable(const void* audioSamples, size_t nSamples, size_t nBytesPerSample, size_t nChannels,
                                  uint32_t samplesPerSec, uint32_t totalDelayMS, int32_t clockDrift,
                                  uint32_t currentMicLevel, bool keyPressed, uint32_t& newMicLevel,
                                  absl::optional<int64_t> estimated_capture_time_ns) override;
  int32_t NeedMorePlayData(size_t nSamples, size_t nBytesPerSample, size_t nChannels, uint32_t samplesPerSec,
                           void* audioSamples, size_t& nSamplesOut, int64_t* elapsed_time_ms,
                           int64_t* ntp_time_ms) override;
  void PullRenderData(int bits_per_sample, int sample_rate, size_t number_of_channels, size_t number_of_frames,
                      void* audio_data, int64_t* elapsed_time_ms, int64_t* ntp_time_ms) override;

private:
  // Hands processed chunks to the microphone sources; shared with the frame
  // processor's sink so a late call finds it alive.
  class LocalDelivery;

  void onDeviceThread(const char* what, int32_t (webrtc::AudioDeviceModule::*call)());
  void startRecording();
  void startPlayout();
  void stopPlayout();
  // One 10 ms chunk of the mix at `rate` with `channels`; the audio
  // processing module sees it when `asEchoReference`.
  void mixChunk(int rate, size_t channels, bool asEchoReference, std::vector<int16_t>& out);
  void pruneEndedSourcesLocked();

  Config m_config;
  rtc::scoped_refptr<webrtc::AudioMixer> m_mixer;
  std::shared_ptr<LocalDelivery> m_delivery;

  std::mutex m_deviceMutex;
  bool m_recordingStarted = false;
  bool m_playoutStarted = false;

  mutable std::mutex m_remoteMutex;
  std::vector<rtc::scoped_refptr<RemoteAudioSource>> m_remoteSources;

  // Capture thread.
  std::vector<int16_t> m_processed;
  std::atomic<bool> m_warnedCapture{false};
  // Playout thread.
  std::mutex m_playoutMutex;
  webrtc::AudioFrame m_mixFrame;
  webrtc::PushResampler<int16_t> m_playoutResampler;
  std::vector<int16_t> m_playFifo;
  size_t m_playFifoChannels = 0;
  int m_playFifoRate = 0;
  std::vector<int16_t> m_chunk;
};

}  // namespace webrtc_engine
