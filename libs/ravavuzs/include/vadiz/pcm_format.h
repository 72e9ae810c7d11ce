#pragma once

// The format of interleaved integer PCM audio and the arithmetic that sizes
// audio buffers with it (capture path, raw buffers, frame queues, test
// player). Plain value; any thread.

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>

#include "vadiz/value_traits.h"

namespace vadiz {

struct PcmFormat {
    std::int32_t sampleRate = 0;  // samples per second per channel
    std::uint64_t channels = 0;
    std::int32_t bitsPerSample = 0;

    friend bool operator==(const PcmFormat&, const PcmFormat&) = default;
};

// All results are computed in 64 bits (the 32-bit fields widened with their
// sign) and rounded down; one frame is one sample of every channel.
std::uint64_t samplesForDuration(const PcmFormat& format, std::uint64_t milliseconds);
// 0 for a format without a sample rate.
std::uint64_t durationForSamples(const PcmFormat& format, std::uint64_t samples);
std::uint64_t bytesPerFrame(const PcmFormat& format);
std::uint64_t bytesForFrames(const PcmFormat& format, std::uint64_t frames);

// "48000 Hz, 2 ch, 16 bit".
std::string toString(const PcmFormat& format);

std::size_t hash_value(const PcmFormat& format);

std::ostream& operator<<(std::ostream& os, const PcmFormat& format);

}  // namespace vadiz

VADIZ_HASH_BY_VALUE(vadiz::PcmFormat);
VADIZ_FORMAT_AS_STRING(vadiz::PcmFormat);
