#include "media/audio_send_stream.h"

#include <gst/gst.h>

#include <algorithm>
#include <chrono>
#include <utility>

#include "api/audio_codecs/audio_format.h"
#include "media/send_chain.h"
#include "pc/local_audio_source.h"
#include "rtc_base/buffer.h"
#include "rtc_base/thread.h"
#include "tracks/pcm_tap.h"

namespace webrtc_engine {

namespace {

constexpr size_t kBlockFrames = AudioSendStream::kSampleRateHz / 100;
constexpr int kDefaultBitrateBps = 32000;
constexpr auto kSilenceTick = webrtc::TimeDelta::Millis(20);
// Silence is only made up once the tap has been quiet this long.
constexpr int64_t kQuietUs = 60'000;
// Never more silence in one go than this (after a stall).
constexpr int64_t kMaxSilenceUs = 200'000;

int64_t nowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

AudioSendStream::AudioSendStream(rtc::scoped_refptr<webrtc::AudioEncoderFactory> factory, const RtpCodec& codec,
                                 SendChain* chain, rtc::scoped_refptr<webrtc::AudioSendStreamFilter> filter)
    : m_factory(std::move(factory)),
      m_codec(codec),
      m_chain(chain),
      m_thread(rtc::Thread::Create()),
      m_filter(std::move(filter)) {
  m_thread->SetName("audio-encoder", nullptr);
  m_thread->Start();
  m_thread->PostTask([this] {
    if (m_factory) {
      webrtc::SdpAudioFormat format("opus", 48000, 2, m_codec.parameters);
      m_encoder = m_factory->MakeAudioEncoder(m_codec.payloadType, format, std::nullopt);
    }
    if (!m_encoder) GST_WARNING("no Opus encoder: audio will not be sent");
    applyBitrate();
    scheduleSilence();
  });
}

AudioSendStream::~AudioSendStream() { stop(); }

void AudioSendStream::setTrack(rtc::scoped_refptr<webrtc::AudioTrackInterface> track) {
  std::unique_ptr<PcmTap> old;
  {
    std::lock_guard lock(m_trackMutex);
    if (m_stopped || m_track == track) return;
    old = std::move(m_tap);
    m_track = std::move(track);
  }
  old.reset();  // detached: no callback runs once this returns
  std::lock_guard lock(m_trackMutex);
  m_config.track_id = m_track ? m_track->id() : std::string();
  if (!m_track || m_stopped) return;
  // The microphone goes only where the filter lets it; other sources are
  // the caller's own and always taken.
  if (m_filter && dynamic_cast<webrtc::LocalAudioSource*>(m_track->GetSource()) != nullptr &&
      !m_filter->accepts(this)) {
    return;
  }
  const size_t channels = m_codec.parameters.count("stereo") && m_codec.parameters.at("stereo") == "1" ? 2 : 1;
  m_tap = std::make_unique<PcmTap>(m_track, channels, [this](const PcmTap::Chunk& chunk) {
    if (!m_sending || !m_active) return;
    std::vector<int16_t> samples(chunk.samples, chunk.samples + chunk.frames * chunk.channels);
    const size_t frames = chunk.frames;
    const size_t channelCount = chunk.channels;
    const int rate = chunk.sampleRateHz;
    m_thread->PostTask([this, samples = std::move(samples), frames, channelCount, rate] {
      encode(samples.data(), frames, channelCount, rate);
    });
  });
}

void AudioSendStream::setEncoding(const webrtc::RtpEncodingParameters& encoding) {
  m_active = encoding.active;
  m_maxBitrateBps = encoding.max_bitrate_bps.value_or(0);
  m_thread->PostTask([this] { applyBitrate(); });
}

void AudioSendStream::setSending(bool sending) { m_sending = sending; }

void AudioSendStream::onReceiverReport(double fractionLost, std::optional<webrtc::TimeDelta> roundTrip) {
  m_thread->PostTask([this, fractionLost, roundTrip] {
    if (!m_encoder) return;
    m_encoder->OnReceivedUplinkPacketLossFraction(static_cast<float>(fractionLost));
    if (roundTrip) m_encoder->OnReceivedRtt(static_cast<int>(roundTrip->ms()));
  });
}

void AudioSendStream::stop() {
  std::unique_ptr<PcmTap> tap;
  {
    std::lock_guard lock(m_trackMutex);
    if (m_stopped.exchange(true)) return;
    tap = std::move(m_tap);
    m_track = nullptr;
  }
  tap.reset();
  m_thread->Stop();
  m_encoder.reset();
}

void AudioSendStream::applyBitrate() {
  if (!m_encoder) return;
  const int cap = m_maxBitrateBps.load();
  const int target = cap > 0 ? std::min(cap, kDefaultBitrateBps) : kDefaultBitrateBps;
  if (target == m_appliedBitrate) return;
  m_encoder->OnReceivedTargetAudioBitrate(target);
  m_appliedBitrate = target;
}

void AudioSendStream::encode(const int16_t* samples, size_t frames, size_t channels, int sampleRateHz) {
  if (!m_encoder || channels != m_encoder->NumChannels()) return;
  m_lastAudioUs = nowUs();
  m_resampler.convert(samples, frames, channels, sampleRateHz, kSampleRateHz, m_pending);
  encodeBlocks();
}

void AudioSendStream::encodeBlocks() {
  const size_t channels = m_encoder->NumChannels();
  const size_t block = kBlockFrames * channels;
  size_t offset = 0;
  rtc::Buffer encoded;
  while (m_pending.size() - offset >= block) {
    encoded.Clear();
    const webrtc::AudioEncoder::EncodedInfo info =
        m_encoder->Encode(m_rtpTimestamp, rtc::ArrayView<const int16_t>(m_pending.data() + offset, block), &encoded);
    m_rtpTimestamp += static_cast<uint32_t>(kBlockFrames);
    offset += block;
    if (info.encoded_bytes == 0 || !m_sending || !m_active) continue;
    const auto duration = static_cast<int64_t>(m_encoder->Num10MsFramesInNextPacket()) * 10'000;
    if (m_chain->push(encoded.data(), info.encoded_bytes, true, duration, info.encoded_timestamp)) ++m_packets;
  }
  m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(offset));
}

void AudioSendStream::scheduleSilence() {
  m_thread->PostDelayedTask(
      [this] {
        fillSilence();
        scheduleSilence();
      },
      kSilenceTick);
}

void AudioSendStream::fillSilence() {
  bool enabled = false;
  {
    std::lock_guard lock(m_trackMutex);
    enabled = m_track && m_track->enabled();
  }
  const int64_t now = nowUs();
  if (!m_encoder || !m_sending || !m_active || enabled) {
    m_lastAudioUs = now;
    m_fillingSilence = false;
    return;
  }
  // A disabled track takes a moment to fall quiet; its last chunks may still
  // be on the way.
  if (!m_fillingSilence && now - m_lastAudioUs < kQuietUs) return;
  m_fillingSilence = true;
  const int64_t gap = std::min(now - m_lastAudioUs, kMaxSilenceUs);
  const auto blocks = static_cast<size_t>(gap / 10'000);
  if (blocks == 0) return;
  m_pending.resize(m_pending.size() + blocks * kBlockFrames * m_encoder->NumChannels(), 0);
  m_silentBlocks += blocks;
  m_lastAudioUs += static_cast<int64_t>(blocks) * 10'000;
  encodeBlocks();
}

void AudioSendStream::fillCounters(MediaStreamCounters& counters) const {
  counters.framesEncoded = m_packets;
  counters.encoderImplementation = "libopus";
}

}  // namespace webrtc_engine
