#pragma once

// Signals and measures shared by the audio processing tests: deterministic
// noise, tones, speech-like bursts and energy sums.

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

namespace audio_test {

// Uniform noise in ±amplitude, same sequence for the same seed.
inline std::vector<int16_t> noise(size_t count, double amplitude, unsigned seed) {
  std::mt19937 generator(seed);
  std::uniform_real_distribution<double> distribution(-amplitude, amplitude);
  std::vector<int16_t> out(count);
  for (auto& sample : out) sample = static_cast<int16_t>(std::lrint(distribution(generator)));
  return out;
}

inline std::vector<int16_t> tone(size_t count, int rate, double frequency, double amplitude, double offset = 0.0) {
  std::vector<int16_t> out(count);
  for (size_t i = 0; i < count; ++i) {
    out[i] = static_cast<int16_t>(
        std::lrint(offset + amplitude * std::sin(2.0 * std::numbers::pi * frequency * static_cast<double>(i) / rate)));
  }
  return out;
}

// Noise switched on and off in bursts of 100..400 ms, like talk.
inline std::vector<int16_t> bursts(size_t count, int rate, double amplitude, unsigned seed) {
  std::mt19937 generator(seed);
  std::uniform_int_distribution<int> length(rate / 10, rate * 4 / 10);
  std::vector<int16_t> carrier = noise(count, amplitude, seed + 1000);
  std::vector<int16_t> out(count, 0);
  bool on = true;
  for (size_t i = 0; i < count;) {
    const size_t end = std::min(count, i + static_cast<size_t>(length(generator)));
    for (; i < end; ++i) out[i] = on ? carrier[i] : 0;
    on = !on;
  }
  return out;
}

inline double energy(const int16_t* samples, size_t count) {
  double sum = 0.0;
  for (size_t i = 0; i < count; ++i) sum += static_cast<double>(samples[i]) * samples[i];
  return sum;
}

inline double energy(const std::vector<int16_t>& samples, size_t from = 0, size_t to = SIZE_MAX) {
  to = std::min(to, samples.size());
  return from < to ? energy(samples.data() + from, to - from) : 0.0;
}

}  // namespace audio_test
