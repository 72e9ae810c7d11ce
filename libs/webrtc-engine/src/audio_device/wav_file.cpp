#include "audio_device/wav_file.h"

#include <fstream>
#include <iterator>

namespace webrtc_engine {

namespace {

uint32_t readLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

uint16_t readLe16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

std::optional<PcmClip> fail(std::string* error, std::string reason) {
  if (error != nullptr) *error = std::move(reason);
  return std::nullopt;
}

std::optional<std::vector<uint8_t>> readFile(const std::string& path, std::string* error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    if (error != nullptr) *error = "cannot open " + path;
    return std::nullopt;
  }
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::vector<int16_t> samplesFrom(const uint8_t* data, size_t bytes) {
  std::vector<int16_t> samples(bytes / 2);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(readLe16(data + 2 * i));
  return samples;
}

}  // namespace

std::optional<PcmClip> ParseWav(const std::vector<uint8_t>& bytes, std::string* error) {
  if (bytes.size() < 12 || std::string(bytes.begin(), bytes.begin() + 4) != "RIFF" ||
      std::string(bytes.begin() + 8, bytes.begin() + 12) != "WAVE") {
    return fail(error, "not a RIFF/WAVE file");
  }
  std::optional<PcmClip> clip;
  size_t offset = 12;
  bool haveFormat = false;
  while (offset + 8 <= bytes.size()) {
    const std::string id(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                         bytes.begin() + static_cast<std::ptrdiff_t>(offset + 4));
    const size_t size = readLe32(&bytes[offset + 4]);
    const size_t body = offset + 8;
    if (size > bytes.size() - body) return fail(error, "chunk '" + id + "' runs past the end of the file");
    if (id == "fmt ") {
      if (size < 16) return fail(error, "format chunk too short");
      const uint16_t format = readLe16(&bytes[body]);
      const uint16_t channels = readLe16(&bytes[body + 2]);
      const uint32_t rate = readLe32(&bytes[body + 4]);
      const uint16_t bits = readLe16(&bytes[body + 14]);
      if (format != 1 || bits != 16) return fail(error, "only 16-bit PCM is supported");
      if (channels != 1 && channels != 2) return fail(error, "only mono or stereo is supported");
      if (rate == 0 || rate > 384000) return fail(error, "bad sample rate");
      clip = PcmClip{{}, channels, static_cast<int>(rate)};
      haveFormat = true;
    } else if (id == "data") {
      if (!haveFormat) return fail(error, "data chunk before the format chunk");
      if (size % (2 * clip->channels) != 0) return fail(error, "data chunk does not hold whole frames");
      clip->samples = samplesFrom(&bytes[body], size);
      return clip;
    }
    offset = body + size + (size & 1);  // chunks are padded to even sizes
  }
  return fail(error, haveFormat ? "no data chunk" : "no format chunk");
}

std::optional<PcmClip> ReadWavFile(const std::string& path, std::string* error) {
  std::optional<std::vector<uint8_t>> bytes = readFile(path, error);
  if (!bytes) return std::nullopt;
  return ParseWav(*bytes, error);
}

std::optional<PcmClip> ReadRawPcmFile(const std::string& path, size_t channels, int sampleRateHz, std::string* error) {
  if (channels != 1 && channels != 2) return fail(error, "only mono or stereo is supported");
  std::optional<std::vector<uint8_t>> bytes = readFile(path, error);
  if (!bytes) return std::nullopt;
  if (bytes->size() % (2 * channels) != 0) return fail(error, "file does not hold whole frames");
  return PcmClip{samplesFrom(bytes->data(), bytes->size()), channels, sampleRateHz};
}

}  // namespace webrtc_engine
