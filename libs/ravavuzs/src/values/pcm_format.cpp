#include "vadiz/pcm_format.h"

#include <ostream>

#include <fmt/format.h>

namespace vadiz {

namespace {

// Widened with its sign, then taken as unsigned like every result here.
std::uint64_t widen(std::int32_t value) { return static_cast<std::uint64_t>(static_cast<std::int64_t>(value)); }

}  // namespace

std::uint64_t samplesForDuration(const PcmFormat& format, std::uint64_t milliseconds) {
    return widen(format.sampleRate) * milliseconds / 1000;
}

std::uint64_t durationForSamples(const PcmFormat& format, std::uint64_t samples) {
    if (format.sampleRate == 0) return 0;
    return samples * 1000 / widen(format.sampleRate);
}

std::uint64_t bytesPerFrame(const PcmFormat& format) { return widen(format.bitsPerSample) * format.channels / 8; }

std::uint64_t bytesForFrames(const PcmFormat& format, std::uint64_t frames) { return bytesPerFrame(format) * frames; }

std::string toString(const PcmFormat& format) {
    return fmt::format("{} Hz, {} ch, {} bit", format.sampleRate, format.channels, format.bitsPerSample);
}

std::size_t hash_value(const PcmFormat& format) {
    return widen(format.sampleRate) ^ (format.channels << 32) ^ (widen(format.bitsPerSample) << 48);
}

std::ostream& operator<<(std::ostream& os, const PcmFormat& format) { return os << toString(format); }

}  // namespace vadiz
