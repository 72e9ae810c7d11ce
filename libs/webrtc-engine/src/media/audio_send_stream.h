#pragma once

// The audio half of a sender: takes the local track's PCM through a PcmTap
// (10 ms chunks on the capture thread), brings it to 48 kHz and encodes it
// with Opus on its own encoder thread, one packet per 20 ms into the send
// chain. While the track is disabled nothing arrives from the tap, so the
// stream sends silence instead, paced by its own clock. Audio is dropped
// until the sender may send and while its encoding is inactive; the max
// bitrate caps the Opus rate. Owned by its RtpSender; configured from the
// signaling thread.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "api/audio_codecs/audio_encoder.h"
#include "api/audio_codecs/audio_encoder_factory.h"
#include "api/media_stream_interface.h"
#include "api/rtp_parameters.h"
#include "api/scoped_refptr.h"
#include "call/audio_send_stream.h"
#include "call/audio_send_stream_filter.h"
#include "api/units/time_delta.h"
#include "media/media_description.h"
#include "media/media_stream_counters.h"
#include "media/pcm_resampler.h"

namespace rtc {
class Thread;
}  // namespace rtc

namespace webrtc_engine {

class PcmTap;
class SendChain;

class AudioSendStream : public webrtc::AudioSendStream {
public:
  static constexpr int kSampleRateHz = 48000;

  // `chain` outlives the stream (stop() ends every use of it). `filter`,
  // when given, decides whether a track fed by the microphone source is
  // taken; a refused one leaves the stream sending silence.
  AudioSendStream(rtc::scoped_refptr<webrtc::AudioEncoderFactory> factory, const RtpCodec& codec, SendChain* chain,
                  rtc::scoped_refptr<webrtc::AudioSendStreamFilter> filter = nullptr);
  ~AudioSendStream() override;
  AudioSendStream(const AudioSendStream&) = delete;
  AudioSendStream& operator=(const AudioSendStream&) = delete;

  // Signaling thread. Null detaches.
  void setTrack(rtc::scoped_refptr<webrtc::AudioTrackInterface> track);
  void setEncoding(const webrtc::RtpEncodingParameters& encoding);
  void setSending(bool sending);
  void onReceiverReport(double fractionLost, std::optional<webrtc::TimeDelta> roundTrip);
  void stop();

  void fillCounters(MediaStreamCounters& counters) const;

  // The track id, as the filter sees it. Written only under the track
  // mutex, while setTrack consults the filter.
  const Config& GetConfig() const override { return m_config; }

private:
  // Encoder thread.
  void encode(const int16_t* samples, size_t frames, size_t channels, int sampleRateHz);
  void encodeBlocks();
  void fillSilence();
  void scheduleSilence();
  void applyBitrate();

  const rtc::scoped_refptr<webrtc::AudioEncoderFactory> m_factory;
  const RtpCodec m_codec;
  SendChain* const m_chain;
  std::unique_ptr<rtc::Thread> m_thread;

  const rtc::scoped_refptr<webrtc::AudioSendStreamFilter> m_filter;
  std::mutex m_trackMutex;
  rtc::scoped_refptr<webrtc::AudioTrackInterface> m_track;
  Config m_config;
  std::unique_ptr<PcmTap> m_tap;

  std::atomic<bool> m_sending{false};
  std::atomic<bool> m_active{true};
  std::atomic<int> m_maxBitrateBps{0};  // 0: none
  std::atomic<bool> m_stopped{false};

  // Encoder thread only.
  std::unique_ptr<webrtc::AudioEncoder> m_encoder;
  PcmResampler m_resampler;
  std::vector<int16_t> m_pending;  // at 48 kHz, the encoder's channels
  uint32_t m_rtpTimestamp = 0;
  int64_t m_lastAudioUs = 0;
  bool m_fillingSilence = false;
  int m_appliedBitrate = 0;

  std::atomic<uint64_t> m_packets{0};
  std::atomic<uint64_t> m_silentBlocks{0};
};

}  // namespace webrtc_engine
