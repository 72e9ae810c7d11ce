#pragma once

// Ties an audio encoder and decoder of the same call leg together (a codec
// may share state between the two). Unique per Create() in the process.

#include <atomic>
#include <cstdint>

namespace webrtc {

class AudioCodecPairId {
public:
  static AudioCodecPairId Create() {
    static std::atomic<uint64_t> next{1};
    return AudioCodecPairId(next.fetch_add(1, std::memory_order_relaxed));
  }

  uint64_t NumericRepresentation() const { return m_id; }
  friend bool operator==(const AudioCodecPairId&, const AudioCodecPairId&) = default;

private:
  explicit AudioCodecPairId(uint64_t id) : m_id(id) {}

  uint64_t m_id;
};

}  // namespace webrtc
