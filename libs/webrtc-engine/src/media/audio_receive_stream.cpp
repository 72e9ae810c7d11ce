#include "media/audio_receive_stream.h"

#include <gst/gst.h>

#include <utility>

#include "api/audio_codecs/audio_format.h"

namespace webrtc_engine {

namespace {

// 120 ms of stereo at 48 kHz: the longest Opus packet.
constexpr size_t kMaxDecodedSamples = 5760 * 2;

}  // namespace

AudioReceiveStream::AudioReceiveStream(std::string mid, rtc::scoped_refptr<webrtc::AudioDecoderFactory> factory)
    : ReceiveStream(cricket::MEDIA_TYPE_AUDIO, std::move(mid)), m_factory(std::move(factory)),
      m_source(RemoteAudioSource::Create()) {}

AudioReceiveStream::~AudioReceiveStream() = default;

void AudioReceiveStream::close() {
  ReceiveStream::close();
  m_source->setState(webrtc::MediaSourceInterface::kEnded);
  std::lock_guard lock(m_mutex);
  m_decoder.reset();
}

bool AudioReceiveStream::ensureDecoder(const RtpCodec& codec) {
  if (m_decoder && m_decoderPayloadType == codec.payloadType) return true;
  m_decoder.reset();
  m_decoderPayloadType = codec.payloadType;
  m_pending.clear();
  if (m_factory) {
    const webrtc::SdpAudioFormat format("opus", kSampleRateHz, 2, negotiatedParameters(codec.payloadType));
    m_decoder = m_factory->MakeAudioDecoder(format, std::nullopt);
  }
  if (!m_decoder) {
    GST_WARNING("no decoder for %s", codec.name.c_str());
    return false;
  }
  setCodec(codec);
  return true;
}

void AudioReceiveStream::onFrame(const RtpCodec& codec, const Frame& frame) {
  if (closed()) return;
  std::lock_guard lock(m_mutex);
  if (!ensureDecoder(codec)) return;
  m_decoded.resize(kMaxDecodedSamples);
  webrtc::AudioDecoder::SpeechType type = webrtc::AudioDecoder::kSpeech;
  const int samples = m_decoder->Decode(frame.data, frame.size, kSampleRateHz, m_decoded.size() * sizeof(int16_t),
                                        m_decoded.data(), &type);
  if (samples <= 0) {
    ++m_packetsRefused;
    return;
  }
  ++m_packetsDecoded;
  const size_t channels = m_decoder->Channels();
  const size_t chunk = static_cast<size_t>(kSampleRateHz / 100) * channels;
  m_pending.insert(m_pending.end(), m_decoded.begin(), m_decoded.begin() + samples);
  size_t offset = 0;
  for (; m_pending.size() - offset >= chunk; offset += chunk) {
    m_source->pushPcm(m_pending.data() + offset, kSampleRateHz, channels, chunk / channels, std::nullopt);
  }
  m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(offset));
}

void AudioReceiveStream::fillCounters(MediaStreamCounters& counters) const {
  counters.framesDecoded = m_packetsDecoded;
  counters.decoderImplementation = "libopus";
}

}  // namespace webrtc_engine
