#pragma once

// The audio half of a receiver: decodes each Opus packet of its m-section
// at 48 kHz and hands the PCM, in 10 ms chunks, to the remote track's
// source. A packet that does not decode is skipped. Shared like its base;
// packets arrive on a streaming thread, one at a time.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "api/audio_codecs/audio_decoder.h"
#include "api/audio_codecs/audio_decoder_factory.h"
#include "api/scoped_refptr.h"
#include "media/receive_stream.h"
#include "tracks/remote_audio_source.h"

namespace webrtc_engine {

class AudioReceiveStream : public ReceiveStream {
public:
  static constexpr int kSampleRateHz = 48000;

  AudioReceiveStream(std::string mid, rtc::scoped_refptr<webrtc::AudioDecoderFactory> factory);
  ~AudioReceiveStream() override;

  const rtc::scoped_refptr<RemoteAudioSource>& source() const { return m_source; }

  void onFrame(const RtpCodec& codec, const Frame& frame) override;
  void close() override;

protected:
  void fillCounters(MediaStreamCounters& counters) const override;

private:
  bool ensureDecoder(const RtpCodec& codec);

  const rtc::scoped_refptr<webrtc::AudioDecoderFactory> m_factory;
  const rtc::scoped_refptr<RemoteAudioSource> m_source;

  mutable std::mutex m_mutex;
  std::unique_ptr<webrtc::AudioDecoder> m_decoder;
  int m_decoderPayloadType = -1;
  std::vector<int16_t> m_decoded;
  std::vector<int16_t> m_pending;  // less than a chunk left over
  std::atomic<uint64_t> m_packetsDecoded{0};
  std::atomic<uint64_t> m_packetsRefused{0};
};

}  // namespace webrtc_engine
