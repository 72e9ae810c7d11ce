#pragma once

// Our sample-rate converter for interleaved PCM, with the interface the call
// core's playback path expects: set it up for a pair of rates and a channel
// count, then push blocks through it. Each channel is filtered on its own
// with a Kaiser-windowed sinc, band-limited to the lower of the two Nyquist
// rates (good enough for speech and music playback).
//
// It streams: a call takes any number of whole input frames and emits every
// output frame whose input is complete, delayed by half the filter length.
// Pushing N frames in total has produced ceil(N * dst / src) frames, so a
// 10 ms block in gives a 10 ms block out once rates are multiples of 100.
// Output that did not fit the destination stays queued for the next call.
//
// One owner, one thread at a time; no shared state.
//
// Its code is hidden from the dynamic symbol table: the system's audio-processing
// library has its own webrtc::PushResampler<short> with other members, and
// an exported copy of ours would take over its calls. (It stays in namespace
// webrtc itself, not in our audio inline namespace, because callers
// forward-declare it there.)

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <numbers>
#include <numeric>
#include <type_traits>
#include <vector>

namespace webrtc {

// Each member rather than the class is hidden: a hidden class would make
// every class holding one warn about visibility.
#define TOVIMO_RESAMPLER_HIDDEN __attribute__((visibility("hidden")))

template <typename T>
class PushResampler {
    static_assert(std::is_same_v<T, std::int16_t> || std::is_same_v<T, float>, "int16_t or float samples");

public:
    static constexpr int kMaxSampleRateHz = 768000;
    static constexpr std::size_t kMaxChannels = 32;

    TOVIMO_RESAMPLER_HIDDEN PushResampler() = default;
    TOVIMO_RESAMPLER_HIDDEN ~PushResampler() = default;
    TOVIMO_RESAMPLER_HIDDEN PushResampler(const PushResampler&) = default;
    TOVIMO_RESAMPLER_HIDDEN PushResampler(PushResampler&&) noexcept = default;
    TOVIMO_RESAMPLER_HIDDEN PushResampler& operator=(const PushResampler&) = default;
    TOVIMO_RESAMPLER_HIDDEN PushResampler& operator=(PushResampler&&) noexcept = default;

    // Returns 0 when ready (state is kept when nothing changed), -1 for rates
    // or a channel count outside what we handle.
    TOVIMO_RESAMPLER_HIDDEN int InitializeIfNeeded(int src_sample_rate_hz, int dst_sample_rate_hz, std::size_t num_channels) {
        if (m_ready && src_sample_rate_hz == m_srcRate && dst_sample_rate_hz == m_dstRate &&
            num_channels == m_channels) {
            return 0;
        }
        m_ready = false;
        if (src_sample_rate_hz <= 0 || dst_sample_rate_hz <= 0 || src_sample_rate_hz > kMaxSampleRateHz ||
            dst_sample_rate_hz > kMaxSampleRateHz || num_channels == 0 || num_channels > kMaxChannels) {
            return -1;
        }
        m_srcRate = src_sample_rate_hz;
        m_dstRate = dst_sample_rate_hz;
        m_channels = num_channels;
        const int divisor = std::gcd(m_srcRate, m_dstRate);
        m_step = m_srcRate / divisor;
        m_phases = m_dstRate / divisor;

        // Slightly below the lower Nyquist rate so the transition band does
        // not fold back.
        m_cutoff = kPassband * std::min(1.0, static_cast<double>(m_dstRate) / m_srcRate);
        m_halfTaps = static_cast<std::int64_t>(std::ceil(kZeroCrossings / m_cutoff));
        m_table.clear();
        if (m_srcRate != m_dstRate && m_phases <= kMaxTablePhases) {
            m_table.resize(static_cast<std::size_t>(m_phases * 2 * m_halfTaps));
            for (std::int64_t phase = 0; phase < m_phases; ++phase) {
                fillKernel(phase, &m_table[static_cast<std::size_t>(phase * 2 * m_halfTaps)]);
            }
        }
        // History starts as silence so the first outputs need no special case.
        const auto history = static_cast<std::size_t>(2 * m_halfTaps - 1);
        m_buffer.assign(history * m_channels, 0.0f);
        m_bufferStart = -static_cast<std::int64_t>(history);
        m_position = 0;
        m_remainder = 0;
        m_pending.clear();
        m_ready = true;
        return 0;
    }

    // `src_length` and `dst_capacity` count samples (frames × channels).
    // Returns the samples written, or -1 when not set up or `src_length` is
    // not a whole number of frames.
    TOVIMO_RESAMPLER_HIDDEN int Resample(const T* src, std::size_t src_length, T* dst, std::size_t dst_capacity) {
        if (!m_ready || src_length % m_channels != 0 || (src_length != 0 && src == nullptr) ||
            (dst_capacity != 0 && dst == nullptr)) {
            return -1;
        }
        if (m_srcRate == m_dstRate) return passThrough(src, src_length, dst, dst_capacity);

        m_buffer.reserve(m_buffer.size() + src_length);
        for (std::size_t i = 0; i < src_length; ++i) m_buffer.push_back(static_cast<float>(src[i]));

        const auto bufferedFrames = static_cast<std::int64_t>(m_buffer.size() / m_channels);
        const std::int64_t lastFrame = m_bufferStart + bufferedFrames - 1;
        const std::size_t maxFrames = dst_capacity / m_channels;
        std::vector<float> scratch;
        std::size_t produced = 0;
        while (produced < maxFrames && m_position <= lastFrame) {
            const float* kernel = nullptr;
            if (!m_table.empty()) {
                kernel = &m_table[static_cast<std::size_t>(m_remainder * 2 * m_halfTaps)];
            } else {
                scratch.resize(static_cast<std::size_t>(2 * m_halfTaps));
                fillKernel(m_remainder, scratch.data());
                kernel = scratch.data();
            }
            const auto first = static_cast<std::size_t>(m_position - 2 * m_halfTaps + 1 - m_bufferStart);
            for (std::size_t channel = 0; channel < m_channels; ++channel) {
                const float* in = &m_buffer[first * m_channels + channel];
                double sum = 0.0;
                for (std::int64_t tap = 0; tap < 2 * m_halfTaps; ++tap) {
                    sum += static_cast<double>(kernel[tap]) * in[static_cast<std::size_t>(tap) * m_channels];
                }
                dst[produced * m_channels + channel] = toSample(sum);
            }
            ++produced;
            m_position += m_step / m_phases;
            m_remainder += m_step % m_phases;
            if (m_remainder >= m_phases) {
                m_remainder -= m_phases;
                ++m_position;
            }
        }

        // Drop history that no pending output reaches any more.
        const std::int64_t keepFrom = std::min(m_position - 2 * m_halfTaps + 1, lastFrame + 1);
        if (keepFrom > m_bufferStart) {
            const auto drop = static_cast<std::size_t>(keepFrom - m_bufferStart) * m_channels;
            m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(drop));
            m_bufferStart = keepFrom;
        }
        return static_cast<int>(produced * m_channels);
    }

private:
    static constexpr double kZeroCrossings = 16.0;
    static constexpr double kPassband = 0.94;
    static constexpr double kKaiserBeta = 8.6;
    static constexpr std::int64_t kMaxTablePhases = 4096;

    TOVIMO_RESAMPLER_HIDDEN int passThrough(const T* src, std::size_t src_length, T* dst, std::size_t dst_capacity) {
        // Same rate: samples that did not fit wait in the buffer like any
        // other pending output.
        for (std::size_t i = 0; i < src_length; ++i) m_pending.push_back(src[i]);
        const std::size_t count = std::min(m_pending.size(), dst_capacity - dst_capacity % m_channels);
        std::copy_n(m_pending.begin(), count, dst);
        m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(count));
        return static_cast<int>(count);
    }

    // Taps of the output whose centre lies `phase / m_phases` of an input
    // sample past the newest tap's predecessor; normalised to unit gain at DC.
    TOVIMO_RESAMPLER_HIDDEN void fillKernel(std::int64_t phase, float* taps) const {
        const double fraction = static_cast<double>(phase) / static_cast<double>(m_phases);
        const double half = static_cast<double>(m_halfTaps);
        double sum = 0.0;
        std::vector<double> weights(static_cast<std::size_t>(2 * m_halfTaps));
        for (std::int64_t tap = 0; tap < 2 * m_halfTaps; ++tap) {
            const double distance = fraction + half - 1.0 - static_cast<double>(tap);
            const double ratio = distance / half;
            double weight = 0.0;
            if (std::abs(ratio) < 1.0) {
                const double x = m_cutoff * distance;
                const double sinc = std::abs(x) < 1e-12 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
                weight = m_cutoff * sinc * besselI0(kKaiserBeta * std::sqrt(1.0 - ratio * ratio)) / besselI0(kKaiserBeta);
            }
            weights[static_cast<std::size_t>(tap)] = weight;
            sum += weight;
        }
        for (std::int64_t tap = 0; tap < 2 * m_halfTaps; ++tap) {
            taps[tap] = static_cast<float>(weights[static_cast<std::size_t>(tap)] / sum);
        }
    }

    TOVIMO_RESAMPLER_HIDDEN static double besselI0(double x) {
        double term = 1.0;
        double sum = 1.0;
        const double quarterSquare = x * x / 4.0;
        for (int k = 1; k < 64 && term > sum * 1e-17; ++k) {
            term *= quarterSquare / (static_cast<double>(k) * static_cast<double>(k));
            sum += term;
        }
        return sum;
    }

    TOVIMO_RESAMPLER_HIDDEN static T toSample(double value) {
        if constexpr (std::is_same_v<T, float>) {
            return static_cast<float>(value);
        } else {
            const double rounded = std::nearbyint(value);
            return static_cast<T>(std::clamp(rounded, static_cast<double>(std::numeric_limits<T>::min()),
                                             static_cast<double>(std::numeric_limits<T>::max())));
        }
    }

    bool m_ready = false;
    int m_srcRate = 0;
    int m_dstRate = 0;
    std::size_t m_channels = 0;
    // Output k sits at input position k * m_step / m_phases (reduced ratio).
    std::int64_t m_step = 1;
    std::int64_t m_phases = 1;
    double m_cutoff = 1.0;
    std::int64_t m_halfTaps = 1;
    std::vector<float> m_table;
    // Interleaved input history; frame 0 of the buffer is input frame
    // m_bufferStart (negative frames are the initial silence).
    std::vector<float> m_buffer;
    std::int64_t m_bufferStart = 0;
    // Newest input frame the next output needs, and its fractional phase.
    std::int64_t m_position = 0;
    std::int64_t m_remainder = 0;
    std::vector<T> m_pending;
};

}  // namespace webrtc

#undef TOVIMO_RESAMPLER_HIDDEN
