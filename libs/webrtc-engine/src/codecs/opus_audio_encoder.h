#pragma once

// Opus encoding (libopus) of 10 ms blocks of 16-bit audio into packets of
// frame_size_ms, with in-band FEC, DTX and bit rate changes from the
// network. Owned by the audio send stream; lives on its encoding thread.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "api/audio_codecs/audio_encoder.h"
#include "api/audio_codecs/opus/audio_encoder_opus_config.h"

struct OpusEncoder;

namespace webrtc::codecs_detail {

class OpusAudioEncoder final : public AudioEncoder {
public:
  // `config` must be IsOk(); an encoder whose libopus instance could not be
  // made reports zero bytes for every packet.
  OpusAudioEncoder(const AudioEncoderOpusConfig& config, int payloadType);
  ~OpusAudioEncoder() override;
  OpusAudioEncoder(const OpusAudioEncoder&) = delete;
  OpusAudioEncoder& operator=(const OpusAudioEncoder&) = delete;

  int SampleRateHz() const override { return m_config.sample_rate_hz; }
  std::size_t NumChannels() const override { return m_config.num_channels; }
  int RtpTimestampRateHz() const override { return 48000; }
  std::size_t Num10MsFramesInNextPacket() const override;
  std::size_t Max10MsFramesInAPacket() const override;
  int GetTargetBitrate() const override;
  void Reset() override;
  bool SetFec(bool enable) override;
  bool SetDtx(bool enable) override;
  bool GetDtx() const override { return m_config.dtx_enabled; }
  bool SetApplication(Application application) override;
  void SetMaxPlaybackRate(int frequency_hz) override;
  void OnReceivedUplinkPacketLossFraction(float uplink_packet_loss_fraction) override;
  void OnReceivedTargetAudioBitrate(int target_bps) override;
  void OnReceivedUplinkBandwidth(int target_audio_bitrate_bps, std::optional<int64_t> bwe_period_ms) override;
  void SetReceiverFrameLengthRange(int min_frame_length_ms, int max_frame_length_ms) override;
  std::optional<std::pair<TimeDelta, TimeDelta>> GetFrameLengthRange() const override;

protected:
  EncodedInfo EncodeImpl(uint32_t rtp_timestamp, rtc::ArrayView<const int16_t> audio, rtc::Buffer* encoded) override;

private:
  bool createInstance();
  void setTargetBitrate(int bps);
  void applyComplexity();
  int samplesPer10Ms() const { return m_config.sample_rate_hz / 100; }

  AudioEncoderOpusConfig m_config;
  const int m_payloadType;
  OpusEncoder* m_encoder = nullptr;
  std::vector<int16_t> m_buffered;
  uint32_t m_firstTimestamp = 0;
  int m_lossPercent = 0;
  bool m_inDtx = false;
  int m_consecutiveDtxFrames = 0;
  int m_currentComplexity = 0;
};

}  // namespace webrtc::codecs_detail
