// The processing buffer: exact band split round trip, where band content
// lands, format conversion on the way in and out, and refusal of a format
// it was not made for.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio_test_signals.h"
#include "modules/audio_processing/audio_buffer.h"

namespace {

using webrtc::AudioBuffer;
using webrtc::StreamConfig;

double planeEnergy(const float* plane, size_t count) {
  double sum = 0.0;
  for (size_t i = 0; i < count; ++i) sum += static_cast<double>(plane[i]) * plane[i];
  return sum;
}

TEST(AudioBuffer, BandSplitRoundTripsAndSortsByFrequency) {
  struct Case {
    int rate;
    size_t bands;
    double frequency;
    size_t loudBand;
  };
  const std::vector<Case> cases = {
      {48000, 3, 1000.0, 0}, {48000, 3, 12000.0, 1}, {48000, 3, 20000.0, 2},
      {32000, 2, 3000.0, 0}, {32000, 2, 11000.0, 1}, {16000, 1, 3000.0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz, tone " << c.frequency);
    const StreamConfig format(c.rate, 1);
    AudioBuffer buffer(c.rate, 1, c.rate, 1, c.rate, 1);
    ASSERT_EQ(buffer.num_bands(), c.bands);
    ASSERT_EQ(buffer.num_frames_per_band() * c.bands, buffer.num_frames());
    const auto input = audio_test::tone(format.num_frames(), c.rate, c.frequency, 8000.0);
    ASSERT_TRUE(buffer.CopyFrom(input.data(), format));
    buffer.SplitIntoFrequencyBands();
    const float* const* bands = buffer.split_bands_const(0);
    ASSERT_NE(bands, nullptr);
    double total = 0.0;
    for (size_t b = 0; b < c.bands; ++b) total += planeEnergy(bands[b], buffer.num_frames_per_band());
    EXPECT_GT(planeEnergy(bands[c.loudBand], buffer.num_frames_per_band()), 0.9 * total);
    if (c.bands > 1) {
      // Each band holds the tone at its full level over a third or half of
      // the samples.
      const double full = audio_test::energy(input) * static_cast<double>(buffer.num_frames_per_band()) /
                          static_cast<double>(buffer.num_frames());
      EXPECT_NEAR(total / full, 1.0, 0.02);
      EXPECT_EQ(buffer.split_channels_const(c.loudBand)[0], bands[c.loudBand]);
    }
    buffer.MergeFrequencyBands();
    std::vector<int16_t> output(format.num_frames());
    ASSERT_TRUE(buffer.CopyTo(format, output.data()));
    for (size_t i = 0; i < output.size(); ++i) ASSERT_NEAR(output[i], input[i], 1) << i;
  }
}

TEST(AudioBuffer, MixesChannelsAndConvertsRates) {
  // Stereo in, mono buffer, stereo out: averaged, then copied to both.
  const StreamConfig stereo(16000, 2);
  AudioBuffer buffer(16000, 2, 16000, 1, 16000, 2);
  std::vector<int16_t> input(stereo.num_samples());
  for (size_t i = 0; i < stereo.num_frames(); ++i) {
    input[2 * i] = 1000;
    input[2 * i + 1] = 3000;
  }
  ASSERT_TRUE(buffer.CopyFrom(input.data(), stereo));
  EXPECT_EQ(buffer.channels_const()[0][10], 2000.0f);
  buffer.set_downmixing_to_specific_channel(1);
  ASSERT_TRUE(buffer.CopyFrom(input.data(), stereo));
  EXPECT_EQ(buffer.channels_const()[0][10], 3000.0f);
  std::vector<int16_t> output(stereo.num_samples());
  ASSERT_TRUE(buffer.CopyTo(stereo, output.data()));
  EXPECT_EQ(output[20], 3000);
  EXPECT_EQ(output[21], 3000);

  // 44.1 kHz floats in, 48 kHz buffer, 16 kHz out: a 1 kHz tone keeps its
  // level once the converters are past their start.
  AudioBuffer converting(44100, 1, 48000, 1, 16000, 1);
  EXPECT_EQ(converting.num_frames(), 480u);
  const auto tone = audio_test::tone(44100, 44100, 1000.0, 10000.0);
  std::vector<float> in(441);
  std::vector<float> out(160);
  double energyOut = 0.0;
  for (size_t chunk = 0; chunk < 50; ++chunk) {
    for (size_t i = 0; i < 441; ++i) in[i] = static_cast<float>(tone[chunk * 441 + i]) / 32768.0f;
    const float* inPlanes[1] = {in.data()};
    float* outPlanes[1] = {out.data()};
    ASSERT_TRUE(converting.CopyFrom(inPlanes, StreamConfig(44100, 1)));
    ASSERT_TRUE(converting.CopyTo(StreamConfig(16000, 1), outPlanes));
    if (chunk >= 10) energyOut += planeEnergy(out.data(), out.size());
  }
  const double expected = 40.0 * 160.0 * (10000.0 / 32768.0) * (10000.0 / 32768.0) / 2.0;
  EXPECT_NEAR(energyOut / expected, 1.0, 0.05);
}

TEST(AudioBuffer, RefusesOtherFormatsAndKeepsItsData) {
  AudioBuffer buffer(48000, 1, 48000, 1, 48000, 1);
  const std::vector<int16_t> input(480, 1234);
  ASSERT_TRUE(buffer.CopyFrom(input.data(), StreamConfig(48000, 1)));
  const std::vector<int16_t> other(960, -5);
  EXPECT_FALSE(buffer.CopyFrom(other.data(), StreamConfig(32000, 1)));
  EXPECT_FALSE(buffer.CopyFrom(other.data(), StreamConfig(48000, 2)));
  EXPECT_FALSE(buffer.CopyFrom(static_cast<const int16_t*>(nullptr), StreamConfig(48000, 1)));
  EXPECT_EQ(buffer.channels_const()[0][0], 1234.0f);
  std::vector<int16_t> output(960, 7);
  EXPECT_FALSE(buffer.CopyTo(StreamConfig(16000, 1), output.data()));
  EXPECT_EQ(output[0], 7);

  // A buffer made with impossible formats refuses everything.
  AudioBuffer zeroRate(0, 1, 48000, 1, 48000, 1);
  EXPECT_EQ(zeroRate.num_frames(), 0u);
  EXPECT_FALSE(zeroRate.CopyFrom(input.data(), StreamConfig(0, 1)));
  AudioBuffer empty(48000, 9, 48000, 1, 48000, 1);
  EXPECT_EQ(empty.num_channels(), 0u);
  EXPECT_EQ(empty.num_frames(), 0u);
  EXPECT_FALSE(empty.CopyFrom(input.data(), StreamConfig(48000, 9)));
  EXPECT_FALSE(empty.CopyTo(StreamConfig(48000, 1), output.data()));
}

}  // namespace
