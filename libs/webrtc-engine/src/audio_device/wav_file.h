#pragma once

// Reads 16-bit PCM from a WAV or a headerless file into memory, for the test
// audio device module's microphone. Plain functions; any thread.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace webrtc_engine {

struct PcmClip {
  std::vector<int16_t> samples;  // interleaved
  size_t channels = 0;
  int sampleRateHz = 0;
};

// Accepts RIFF/WAVE with a PCM (format 1) 16-bit "fmt " chunk of 1 or 2
// channels; anything else gives nullopt and the reason in `error`.
std::optional<PcmClip> ParseWav(const std::vector<uint8_t>& bytes, std::string* error);
std::optional<PcmClip> ReadWavFile(const std::string& path, std::string* error);
// Little-endian samples with no header; the size must hold whole frames.
std::optional<PcmClip> ReadRawPcmFile(const std::string& path, size_t channels, int sampleRateHz, std::string* error);

}  // namespace webrtc_engine
