// The WAV reader behind the test module's file signals: good files decode,
// every kind of damage gives a reason instead of noise.

#include "audio_device/wav_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using webrtc_engine::ParseWav;

void put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, static_cast<uint16_t>(v));
  put16(out, static_cast<uint16_t>(v >> 16));
}

void putId(std::vector<uint8_t>& out, const char* id) {
  out.insert(out.end(), id, id + 4);
}

struct WavShape {
  uint16_t format = 1;
  uint16_t channels = 2;
  uint32_t rate = 48000;
  uint16_t bits = 16;
  std::vector<int16_t> samples = {1, -2, 300, -400};
  bool extraChunk = true;  // an odd-sized chunk before the data, as editors write
  int dataSizeDelta = 0;   // a header that lies about the data size
};

std::vector<uint8_t> makeWav(const WavShape& shape) {
  std::vector<uint8_t> out;
  putId(out, "RIFF");
  put32(out, 0);  // readers must not trust this
  putId(out, "WAVE");
  putId(out, "fmt ");
  put32(out, 16);
  put16(out, shape.format);
  put16(out, shape.channels);
  put32(out, shape.rate);
  put32(out, shape.rate * shape.channels * shape.bits / 8);
  put16(out, static_cast<uint16_t>(shape.channels * shape.bits / 8));
  put16(out, shape.bits);
  if (shape.extraChunk) {
    putId(out, "LIST");
    put32(out, 3);
    out.insert(out.end(), {'a', 'b', 'c', 0});
  }
  putId(out, "data");
  put32(out, static_cast<uint32_t>(static_cast<int>(shape.samples.size() * 2) + shape.dataSizeDelta));
  for (int16_t s : shape.samples) put16(out, static_cast<uint16_t>(s));
  return out;
}

TEST(WavFileTest, ReadsSixteenBitPcm) {
  std::string error;
  const auto clip = ParseWav(makeWav({}), &error);
  ASSERT_TRUE(clip) << error;
  EXPECT_EQ(clip->channels, 2u);
  EXPECT_EQ(clip->sampleRateHz, 48000);
  EXPECT_EQ(clip->samples, (std::vector<int16_t>{1, -2, 300, -400}));
}

TEST(WavFileTest, RefusesDamageWithAReason) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* reason;
  };
  WavShape floatFormat;
  floatFormat.format = 3;
  WavShape eightBit;
  eightBit.bits = 8;
  WavShape sixChannels;
  sixChannels.channels = 6;
  WavShape zeroRate;
  zeroRate.rate = 0;
  WavShape longData;
  longData.dataSizeDelta = 2;
  WavShape halfFrame;
  halfFrame.samples = {1, 2, 3};
  std::vector<uint8_t> noData = makeWav({});
  noData.resize(noData.size() - 16);  // cut inside the data chunk header
  std::vector<uint8_t> truncatedFmt = makeWav({});
  truncatedFmt.resize(28);
  const Case cases[] = {
      {"empty", {}, "RIFF"},
      {"text", std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, "RIFF"},
      {"float", makeWav(floatFormat), "16-bit PCM"},
      {"8-bit", makeWav(eightBit), "16-bit PCM"},
      {"6 channels", makeWav(sixChannels), "mono or stereo"},
      {"rate 0", makeWav(zeroRate), "sample rate"},
      {"data past the end", makeWav(longData), "past the end"},
      {"half a frame", makeWav(halfFrame), "whole frames"},
      {"no data chunk", noData, "no data chunk"},
      {"cut format chunk", truncatedFmt, "past the end"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseWav(c.bytes, &error)) << c.name;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
  }
}

}  // namespace
