#include "api/audio_codecs/opus/audio_encoder_opus.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>

#include <opus/opus.h>

#include "codecs/opus_audio_encoder.h"
#include "rtc_base/logging.h"
#include "system_wrappers/include/field_trial.h"
#include "codecs/text_compare.h"

namespace webrtc {

namespace {

constexpr int kRtpClockHz = 48000;
constexpr int kDefaultDredMinBitrateBps = 48000;
// Frame lengths libopus can code, in ms.
constexpr int kFrameLengthsMs[] = {10, 20, 40, 60, 80, 100, 120};

using webrtc_engine::equalsIgnoringCase;

std::optional<std::string> parameter(const SdpAudioFormat& format, const char* name) {
  const auto it = format.parameters.find(name);
  if (it == format.parameters.end()) return std::nullopt;
  return it->second;
}

std::optional<int> parseInt(absl::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A numeric fmtp parameter; a malformed one is logged and counts as absent.
std::optional<int> intParameter(const SdpAudioFormat& format, const char* name) {
  const auto text = parameter(format, name);
  if (!text) return std::nullopt;
  const auto value = parseInt(*text);
  RTC_LOG_IF(LS_WARNING, !value) << "opus: ignoring " << name << "=\"" << *text << "\", not a number";
  return value;
}

int frameSizeMs(const SdpAudioFormat& format) {
  const auto ptime = intParameter(format, "ptime");
  if (!ptime) return AudioEncoderOpusConfig::kDefaultFrameSizeMs;
  // The shortest frame that covers ptime, the longest one beyond.
  for (int length : kFrameLengthsMs) {
    if (length >= *ptime) return length;
  }
  return kFrameLengthsMs[std::size(kFrameLengthsMs) - 1];
}

int maxPlaybackRateHz(const SdpAudioFormat& format) {
  const auto rate = intParameter(format, "maxplaybackrate");
  if (rate && *rate >= 8000) return std::min(*rate, 48000);
  return 48000;
}

int bitrateBps(const SdpAudioFormat& format, int maxPlaybackRate, std::size_t channels) {
  const int perChannel = maxPlaybackRate <= 8000 ? 12000 : maxPlaybackRate <= 16000 ? 20000 : 32000;
  const int fallback = perChannel * static_cast<int>(channels);
  const auto average = intParameter(format, "maxaveragebitrate");
  if (!average) return fallback;
  const int chosen = std::clamp(*average, AudioEncoderOpusConfig::kMinBitrateBps, AudioEncoderOpusConfig::kMaxBitrateBps);
  RTC_LOG_IF(LS_WARNING, chosen != *average) << "opus: maxaveragebitrate " << *average << " clamped to " << chosen;
  return chosen;
}

// "Enabled,48000" sets the floor of the Opus rate while DRED is on.
int dredMinBitrateBps() {
  const std::string trial = field_trial::FindFullName("WebRTC-TOVIMO-DREDMinBitrate");
  if (!trial.starts_with("Enabled")) return kDefaultDredMinBitrateBps;
  const auto comma = trial.find(',');
  if (comma == std::string::npos) return kDefaultDredMinBitrateBps;
  const auto value = parseInt(absl::string_view(trial).substr(comma + 1));
  if (!value || *value < AudioEncoderOpusConfig::kMinBitrateBps || *value > AudioEncoderOpusConfig::kMaxBitrateBps) {
    RTC_LOG(LS_WARNING) << "opus: invalid bitrate in WebRTC-TOVIMO-DREDMinBitrate \"" << trial << "\", using "
                        << kDefaultDredMinBitrateBps;
    return kDefaultDredMinBitrateBps;
  }
  return *value;
}

}  // namespace

std::optional<AudioEncoderOpusConfig> AudioEncoderOpus::SdpToConfig(const SdpAudioFormat& format) {
  if (!equalsIgnoringCase(format.name, "opus") || format.clockrate_hz != kRtpClockHz || format.num_channels != 2) {
    return std::nullopt;
  }
  AudioEncoderOpusConfig config;
  config.num_channels = parameter(format, "stereo") == "1" ? 2 : 1;
  config.frame_size_ms = frameSizeMs(format);
  config.max_playback_rate_hz = maxPlaybackRateHz(format);
  config.fec_enabled = parameter(format, "useinbandfec") == "1";
  config.dtx_enabled = parameter(format, "usedtx") == "1";
  config.cbr_enabled = parameter(format, "cbr") == "1";
  config.bitrate_bps = bitrateBps(format, config.max_playback_rate_hz, config.num_channels);
  config.application = config.num_channels == 1 ? AudioEncoderOpusConfig::ApplicationMode::kVoip
                                                : AudioEncoderOpusConfig::ApplicationMode::kAudio;

  const int minPtime = intParameter(format, "minptime").value_or(20);
  const int maxPtime = intParameter(format, "maxptime").value_or(120);
  for (int length : {20, 40, 60, 120}) {
    if (length >= minPtime && length <= maxPtime) config.supported_frame_lengths_ms.push_back(length);
  }

  if (const auto dred = intParameter(format, "dred")) {
    // Kept even where libopus cannot do it: the encoder reports it and goes on.
    config.dred = std::clamp(*dred, 0, AudioEncoderOpusConfig::kMaxDred);
    RTC_LOG_IF(LS_WARNING, config.dred != *dred) << "opus: dred " << *dred << " clamped to " << config.dred;
  }
  if (config.dred > 0) {
    config.adaptive_dred = field_trial::IsEnabled("WebRTC-TOVIMO-AdaptiveDRED");
    config.dred_bitrate_bps = config.bitrate_bps;
    config.dred_min_bitrate_bps = std::min(dredMinBitrateBps(), *config.bitrate_bps);
  }
  if (!config.IsOk()) return std::nullopt;
  return config;
}

void AudioEncoderOpus::AppendSupportedEncoders(std::vector<AudioCodecSpec>* specs) {
  if (!specs) return;
  AudioCodecInfo info(48000, 1, 32000, AudioEncoderOpusConfig::kMinBitrateBps, AudioEncoderOpusConfig::kMaxBitrateBps);
  info.allow_comfort_noise = false;
  info.supports_network_adaption = true;
  specs->push_back({SdpAudioFormat("opus", kRtpClockHz, 2, {{"minptime", "10"}, {"useinbandfec", "1"}}), info});
}

AudioCodecInfo AudioEncoderOpus::QueryAudioEncoder(const AudioEncoderOpusConfig& config) {
  AudioCodecInfo info(config.sample_rate_hz, config.num_channels, config.bitrate_bps.value_or(32000),
                      AudioEncoderOpusConfig::kMinBitrateBps, AudioEncoderOpusConfig::kMaxBitrateBps);
  info.allow_comfort_noise = false;
  info.supports_network_adaption = true;
  return info;
}

std::unique_ptr<AudioEncoder> AudioEncoderOpus::MakeAudioEncoder(const AudioEncoderOpusConfig& config,
                                                                 int payload_type,
                                                                 std::optional<AudioCodecPairId> /*codec_pair_id*/,
                                                                 const FieldTrialsView* /*field_trials*/) {
  if (!config.IsOk()) return nullptr;
  return std::make_unique<codecs_detail::OpusAudioEncoder>(config, payload_type);
}

bool AudioEncoderOpus::IsDredAvailable() {
#ifdef OPUS_SET_DRED_DURATION_REQUEST
  return true;
#else
  return false;
#endif
}

}  // namespace webrtc
