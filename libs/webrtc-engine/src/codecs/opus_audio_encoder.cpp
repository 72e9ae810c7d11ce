#include "codecs/opus_audio_encoder.h"

#include <algorithm>
#include <cmath>

#include <opus/opus.h>

#include "rtc_base/logging.h"

namespace webrtc::codecs_detail {

namespace {

// Room for the largest Opus packet of up to 120 ms (RFC 6716 3.4).
constexpr std::size_t kMaxPacketBytes = 3 * 1275 + 7;
// libopus marks a DTX frame by a packet of at most two bytes.
constexpr std::size_t kDtxPacketBytes = 2;
// After this many DTX frames libopus codes one frame of background noise.
constexpr int kMaxConsecutiveDtx = 20;

int bandwidthFor(int maxPlaybackRateHz) {
  if (maxPlaybackRateHz <= 8000) return OPUS_BANDWIDTH_NARROWBAND;
  if (maxPlaybackRateHz <= 12000) return OPUS_BANDWIDTH_MEDIUMBAND;
  if (maxPlaybackRateHz <= 16000) return OPUS_BANDWIDTH_WIDEBAND;
  if (maxPlaybackRateHz <= 24000) return OPUS_BANDWIDTH_SUPERWIDEBAND;
  return OPUS_BANDWIDTH_FULLBAND;
}

}  // namespace

OpusAudioEncoder::OpusAudioEncoder(const AudioEncoderOpusConfig& config, int payloadType)
    : m_config(config), m_payloadType(payloadType) {
  if (m_config.dred > 0) {
#ifdef OPUS_SET_DRED_DURATION_REQUEST
    RTC_LOG(LS_INFO) << "opus: deep redundancy (DRED) of " << m_config.dred << " x 10 ms";
#else
    RTC_LOG(LS_INFO) << "opus: DRED of " << m_config.dred << " x 10 ms asked for, but this libopus ("
                     << opus_get_version_string() << ") has no deep redundancy; sending without it";
#endif
  }
  createInstance();
}

OpusAudioEncoder::~OpusAudioEncoder() {
  if (m_encoder) opus_encoder_destroy(m_encoder);
}

bool OpusAudioEncoder::createInstance() {
  if (m_encoder) opus_encoder_destroy(m_encoder);
  m_encoder = nullptr;
  int error = OPUS_OK;
  const int application =
      m_config.application == AudioEncoderOpusConfig::ApplicationMode::kVoip ? OPUS_APPLICATION_VOIP
                                                                             : OPUS_APPLICATION_AUDIO;
  m_encoder = opus_encoder_create(m_config.sample_rate_hz, static_cast<int>(m_config.num_channels), application, &error);
  if (error != OPUS_OK || !m_encoder) {
    RTC_LOG(LS_ERROR) << "opus: encoder creation failed: " << opus_strerror(error);
    m_encoder = nullptr;
    return false;
  }
  opus_encoder_ctl(m_encoder, OPUS_SET_BITRATE(m_config.bitrate_bps.value_or(32000)));
  opus_encoder_ctl(m_encoder, OPUS_SET_INBAND_FEC(m_config.fec_enabled ? 1 : 0));
  opus_encoder_ctl(m_encoder, OPUS_SET_PACKET_LOSS_PERC(m_lossPercent));
  opus_encoder_ctl(m_encoder, OPUS_SET_DTX(m_config.dtx_enabled ? 1 : 0));
  opus_encoder_ctl(m_encoder, OPUS_SET_VBR(m_config.cbr_enabled ? 0 : 1));
  opus_encoder_ctl(m_encoder, OPUS_SET_MAX_BANDWIDTH(bandwidthFor(m_config.max_playback_rate_hz)));
#ifdef OPUS_SET_DRED_DURATION_REQUEST
  opus_encoder_ctl(m_encoder, OPUS_SET_DRED_DURATION(m_config.dred));
#endif
  m_currentComplexity = -1;
  applyComplexity();
  m_buffered.clear();
  m_inDtx = false;
  m_consecutiveDtxFrames = 0;
  return true;
}

void OpusAudioEncoder::applyComplexity() {
  // Hysteresis around the threshold so a rate hovering there does not flip
  // the complexity back and forth.
  const int bitrate = m_config.bitrate_bps.value_or(32000);
  int complexity = m_currentComplexity < 0 ? m_config.complexity : m_currentComplexity;
  if (bitrate <= m_config.complexity_threshold_bps - m_config.complexity_threshold_window_bps) {
    complexity = m_config.low_rate_complexity;
  } else if (bitrate >= m_config.complexity_threshold_bps + m_config.complexity_threshold_window_bps) {
    complexity = m_config.complexity;
  }
  if (complexity == m_currentComplexity || !m_encoder) return;
  m_currentComplexity = complexity;
  opus_encoder_ctl(m_encoder, OPUS_SET_COMPLEXITY(complexity));
}

std::size_t OpusAudioEncoder::Num10MsFramesInNextPacket() const {
  return static_cast<std::size_t>(m_config.frame_size_ms / 10);
}

std::size_t OpusAudioEncoder::Max10MsFramesInAPacket() const { return 12; }

int OpusAudioEncoder::GetTargetBitrate() const { return m_config.bitrate_bps.value_or(32000); }

void OpusAudioEncoder::Reset() { createInstance(); }

bool OpusAudioEncoder::SetFec(bool enable) {
  if (!m_encoder) return false;
  m_config.fec_enabled = enable;
  return opus_encoder_ctl(m_encoder, OPUS_SET_INBAND_FEC(enable ? 1 : 0)) == OPUS_OK;
}

bool OpusAudioEncoder::SetDtx(bool enable) {
  if (!m_encoder) return false;
  m_config.dtx_enabled = enable;
  return opus_encoder_ctl(m_encoder, OPUS_SET_DTX(enable ? 1 : 0)) == OPUS_OK;
}

bool OpusAudioEncoder::SetApplication(Application application) {
  const auto mode = application == Application::kSpeech ? AudioEncoderOpusConfig::ApplicationMode::kVoip
                                                        : AudioEncoderOpusConfig::ApplicationMode::kAudio;
  if (mode == m_config.application) return true;
  m_config.application = mode;
  return createInstance();
}

void OpusAudioEncoder::SetMaxPlaybackRate(int frequency_hz) {
  m_config.max_playback_rate_hz = std::clamp(frequency_hz, 8000, 48000);
  if (m_encoder) opus_encoder_ctl(m_encoder, OPUS_SET_MAX_BANDWIDTH(bandwidthFor(m_config.max_playback_rate_hz)));
}

void OpusAudioEncoder::OnReceivedUplinkPacketLossFraction(float uplink_packet_loss_fraction) {
  // FEC is only coded when Opus expects loss; tell it what we see.
  const int percent = static_cast<int>(std::lround(std::clamp(uplink_packet_loss_fraction, 0.0f, 1.0f) * 100.0f));
  if (percent == m_lossPercent) return;
  m_lossPercent = percent;
  if (m_encoder) opus_encoder_ctl(m_encoder, OPUS_SET_PACKET_LOSS_PERC(percent));
}

void OpusAudioEncoder::OnReceivedTargetAudioBitrate(int target_bps) { setTargetBitrate(target_bps); }

void OpusAudioEncoder::OnReceivedUplinkBandwidth(int target_audio_bitrate_bps, std::optional<int64_t> /*bwe_period_ms*/) {
  setTargetBitrate(target_audio_bitrate_bps);
}

void OpusAudioEncoder::setTargetBitrate(int bps) {
  const int clamped = std::clamp(bps, AudioEncoderOpusConfig::kMinBitrateBps, AudioEncoderOpusConfig::kMaxBitrateBps);
  if (m_config.bitrate_bps == clamped) return;
  m_config.bitrate_bps = clamped;
  if (!m_encoder) return;
  opus_encoder_ctl(m_encoder, OPUS_SET_BITRATE(clamped));
  applyComplexity();
}

void OpusAudioEncoder::SetReceiverFrameLengthRange(int /*min_frame_length_ms*/, int /*max_frame_length_ms*/) {
  // The packet length stays the negotiated ptime; there is no adaptor to bound.
}

std::optional<std::pair<TimeDelta, TimeDelta>> OpusAudioEncoder::GetFrameLengthRange() const {
  // Without a network adaptor the packet length never changes.
  return std::make_pair(TimeDelta::Millis(m_config.frame_size_ms), TimeDelta::Millis(m_config.frame_size_ms));
}

AudioEncoder::EncodedInfo OpusAudioEncoder::EncodeImpl(uint32_t rtp_timestamp, rtc::ArrayView<const int16_t> audio,
                                                       rtc::Buffer* encoded) {
  EncodedInfo info;
  if (m_buffered.empty()) m_firstTimestamp = rtp_timestamp;
  m_buffered.insert(m_buffered.end(), audio.begin(), audio.end());
  const std::size_t packetSamples = Num10MsFramesInNextPacket() * static_cast<std::size_t>(samplesPer10Ms()) *
                                    m_config.num_channels;
  if (m_buffered.size() < packetSamples) return info;

  const int samplesPerChannel = static_cast<int>(packetSamples / m_config.num_channels);
  int produced = 0;
  encoded->AppendData(kMaxPacketBytes, [&](rtc::ArrayView<uint8_t> room) {
    if (!m_encoder) return std::size_t{0};
    produced = opus_encode(m_encoder, m_buffered.data(), samplesPerChannel, room.data(),
                           static_cast<opus_int32>(room.size()));
    if (produced < 0) {
      RTC_LOG(LS_WARNING) << "opus: encode failed: " << opus_strerror(produced);
      return std::size_t{0};
    }
    // The first DTX packet tells the far end that silence starts; the
    // following ones need not be sent at all.
    if (static_cast<std::size_t>(produced) <= kDtxPacketBytes && m_config.dtx_enabled) {
      if (m_inDtx) produced = 0;
      m_inDtx = true;
    } else {
      m_inDtx = false;
    }
    return static_cast<std::size_t>(produced);
  });
  m_buffered.erase(m_buffered.begin(), m_buffered.begin() + static_cast<std::ptrdiff_t>(packetSamples));

  const bool dtxFrame = produced >= 0 && static_cast<std::size_t>(produced) <= kDtxPacketBytes;
  info.encoded_bytes = produced > 0 ? static_cast<std::size_t>(produced) : 0;
  info.encoded_timestamp = m_firstTimestamp;
  info.payload_type = m_payloadType;
  info.send_even_if_empty = true;
  // The refresh frame Opus codes in a long silence is noise, not speech.
  info.speech = !dtxFrame && m_consecutiveDtxFrames != kMaxConsecutiveDtx;
  m_consecutiveDtxFrames = dtxFrame ? m_consecutiveDtxFrames + 1 : 0;
  info.encoder_type = CodecType::kOpus;
  return info;
}

}  // namespace webrtc::codecs_detail
