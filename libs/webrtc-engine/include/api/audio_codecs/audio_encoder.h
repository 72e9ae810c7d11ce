#pragma once

// The audio encoder interface: fed 10 ms of interleaved 16-bit audio per
// call, it appends a packet to the output whenever it has gathered a
// packet's worth. One owner thread (the audio send path); not synchronised.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "api/array_view.h"
#include "api/units/time_delta.h"
#include "rtc_base/buffer.h"

namespace webrtc {

class AudioEncoder {
public:
  enum class CodecType { kOther = 0, kOpus = 1, kPcmA = 2, kPcmU = 3, kG722 = 4 };

  // One encoded payload.
  struct EncodedInfoLeaf {
    std::size_t encoded_bytes = 0;
    uint32_t encoded_timestamp = 0;
    int payload_type = 0;
    // Send the packet even when it is empty (DTX keeps the timing going).
    bool send_even_if_empty = false;
    // False for silence/DTX packets.
    bool speech = true;
    CodecType encoder_type = CodecType::kOther;
  };

  // The payload plus any redundant ones packed with it.
  struct EncodedInfo : EncodedInfoLeaf {
    std::vector<EncodedInfoLeaf> redundant;
  };

  enum class Application { kSpeech, kAudio };

  virtual ~AudioEncoder() = default;

  virtual int SampleRateHz() const = 0;
  virtual std::size_t NumChannels() const = 0;
  // Clock rate of the RTP timestamps (48 kHz for Opus whatever the input).
  virtual int RtpTimestampRateHz() const { return SampleRateHz(); }
  // How many 10 ms blocks the next packet will hold.
  virtual std::size_t Num10MsFramesInNextPacket() const = 0;
  virtual std::size_t Max10MsFramesInAPacket() const = 0;
  virtual int GetTargetBitrate() const = 0;

  // Takes exactly 10 ms of audio (SampleRateHz()/100 * NumChannels()
  // samples, interleaved); appends a packet to `encoded` when one is
  // complete and describes it, otherwise returns encoded_bytes 0. Audio of
  // the wrong length is refused (encoded_bytes 0, nothing buffered).
  EncodedInfo Encode(uint32_t rtp_timestamp, rtc::ArrayView<const int16_t> audio, rtc::Buffer* encoded);

  // Drops buffered audio and starts afresh.
  virtual void Reset() = 0;

  // Each returns whether the encoder now does what was asked.
  virtual bool SetFec(bool enable) { return !enable; }
  virtual bool SetDtx(bool enable) { return !enable; }
  virtual bool GetDtx() const { return false; }
  virtual bool SetApplication(Application /*application*/) { return false; }
  virtual void SetMaxPlaybackRate(int /*frequency_hz*/) {}

  virtual void OnReceivedUplinkPacketLossFraction(float /*uplink_packet_loss_fraction*/) {}
  virtual void OnReceivedTargetAudioBitrate(int target_bps) { OnReceivedUplinkBandwidth(target_bps, std::nullopt); }
  virtual void OnReceivedUplinkBandwidth(int /*target_audio_bitrate_bps*/, std::optional<int64_t> /*bwe_period_ms*/) {}
  virtual void OnReceivedRtt(int /*rtt_ms*/) {}
  virtual void OnReceivedOverhead(std::size_t /*overhead_bytes_per_packet*/) {}
  virtual void SetReceiverFrameLengthRange(int /*min_frame_length_ms*/, int /*max_frame_length_ms*/) {}

  // The shortest and longest packet the encoder may produce.
  virtual std::optional<std::pair<TimeDelta, TimeDelta>> GetFrameLengthRange() const = 0;

protected:
  // Encode after the length check.
  virtual EncodedInfo EncodeImpl(uint32_t rtp_timestamp, rtc::ArrayView<const int16_t> audio,
                                 rtc::Buffer* encoded) = 0;
};

}  // namespace webrtc
