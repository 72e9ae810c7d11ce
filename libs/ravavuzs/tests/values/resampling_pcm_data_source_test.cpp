#include "vadiz/resampling_pcm_data_source.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

#include "test_support/log_capture.h"
#include "vadiz/audio_device_module_factory.h"

namespace vadiz {
namespace {

using transport::AudioChunkStatus;
using ::testing::Contains;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;

// A playback source whose samples come from a function of (frame, channel).
class FakeSource : public transport::AudioChunkProvider {
public:
    using Generator = std::function<std::int16_t(std::int64_t frame, std::size_t channel)>;

    FakeSource(PcmFormat format, Generator generator) : m_format(format), m_generator(std::move(generator)) {}

    PcmFormat getFormat() const override { return m_format; }

    AudioChunkStatus readChunk(void* target, std::size_t frames, std::size_t& framesRead,
                               std::int64_t* position) override {
        requests.push_back(frames);
        if (failing) {
            framesRead = 0;
            return AudioChunkStatus::Failure;
        }
        std::size_t count = frames;
        if (shortBlock) count = std::min(count, *shortBlock);
        if (endAt) count = std::min<std::size_t>(count, static_cast<std::size_t>(std::max<std::int64_t>(0, *endAt - m_next)));
        auto* out = static_cast<std::int16_t*>(target);
        for (std::size_t i = 0; i < count; ++i) {
            for (std::size_t c = 0; c < m_format.channels; ++c) {
                out[i * m_format.channels + c] = m_generator(m_next + static_cast<std::int64_t>(i), c);
            }
        }
        if (position != nullptr) *position = m_next;
        m_next += static_cast<std::int64_t>(count);
        framesRead = count;
        return endAt && m_next >= *endAt ? AudioChunkStatus::EndOfSource : AudioChunkStatus::Normal;
    }

    std::vector<std::size_t> requests;
    bool failing = false;
    std::optional<std::size_t> shortBlock;
    std::optional<std::int64_t> endAt;

private:
    PcmFormat m_format;
    Generator m_generator;
    std::int64_t m_next = 0;
};

std::int16_t sine(double frequency, int rate, std::int64_t frame, double amplitude = 10000.0) {
    return static_cast<std::int16_t>(
        std::lround(amplitude * std::sin(2.0 * std::numbers::pi * frequency * static_cast<double>(frame) / rate)));
}

struct Read {
    AudioChunkStatus status;
    std::size_t frames;
    std::vector<std::int16_t> samples;
};

Read read(transport::AudioChunkAdaptiveProvider& provider, const PcmFormat& format, std::size_t frames,
          std::int64_t* position = nullptr) {
    Read result;
    result.samples.assign(frames * format.channels, 12345);
    result.status = provider.readChunk(format, result.samples.data(), frames, result.frames, position);
    result.samples.resize(result.frames * format.channels);
    return result;
}

TEST(ResamplingPcmDataSource, SameFormatPassesStraightThrough) {
    const PcmFormat format{48000, 2, 16};
    auto source = std::make_shared<FakeSource>(
        format, [](std::int64_t frame, std::size_t channel) { return static_cast<std::int16_t>(frame * 2 + channel); });
    ResamplingPcmDataSource resampling(source);
    std::int64_t position = -1;
    const auto first = read(resampling, format, 7, &position);
    EXPECT_EQ(first.status, AudioChunkStatus::Normal);
    EXPECT_EQ(first.frames, 7u);
    EXPECT_EQ(position, 0);
    EXPECT_THAT(first.samples, ElementsAre(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13));
    const auto second = read(resampling, format, 3, &position);
    EXPECT_EQ(position, 7);
    EXPECT_THAT(second.samples, ElementsAre(14, 15, 16, 17, 18, 19));
    // The requested frame count goes to the source unchanged.
    EXPECT_THAT(source->requests, ElementsAre(7, 3));
}

TEST(ResamplingPcmDataSource, StereoToMonoAveragesTowardZero) {
    static constexpr std::array<std::int16_t, 5> kLeft = {100, -3, 32767, -32768, 7};
    static constexpr std::array<std::int16_t, 5> kRight = {-51, 0, 32767, -32767, 8};
    auto source = std::make_shared<FakeSource>(PcmFormat{16000, 2, 16}, [](std::int64_t frame, std::size_t channel) {
        const auto index = static_cast<std::size_t>(frame) % kLeft.size();
        return channel == 0 ? kLeft.at(index) : kRight.at(index);
    });
    ResamplingPcmDataSource resampling(source);
    const auto result = read(resampling, {16000, 1, 16}, 160);
    EXPECT_EQ(result.status, AudioChunkStatus::Normal);
    ASSERT_EQ(result.frames, 160u);
    EXPECT_THAT(source->requests, ElementsAre(160));
    EXPECT_THAT(std::vector<std::int16_t>(result.samples.begin(), result.samples.begin() + 5),
                ElementsAre(24, -1, 32767, -32767, 7));
}

TEST(ResamplingPcmDataSource, MonoToStereoDoublesEachSample) {
    auto source = std::make_shared<FakeSource>(
        PcmFormat{8000, 1, 16}, [](std::int64_t frame, std::size_t) { return static_cast<std::int16_t>(frame - 40); });
    ResamplingPcmDataSource resampling(source);
    const auto result = read(resampling, {8000, 2, 16}, 80);
    ASSERT_EQ(result.frames, 80u);
    for (std::size_t i = 0; i < 80; ++i) {
        EXPECT_EQ(result.samples[2 * i], static_cast<std::int16_t>(i) - 40);
        EXPECT_EQ(result.samples[2 * i + 1], static_cast<std::int16_t>(i) - 40);
    }
}

struct RateCase {
    PcmFormat source;
    PcmFormat requested;
};

class ResamplingRates : public ::testing::TestWithParam<RateCase> {};

TEST_P(ResamplingRates, EveryReadIsTenMillisecondsAndASineKeepsItsFrequency) {
    const auto [sourceFormat, requested] = GetParam();
    constexpr double kFrequency = 997.0;
    auto source = std::make_shared<FakeSource>(sourceFormat, [&](std::int64_t frame, std::size_t) {
        return sine(kFrequency, sourceFormat.sampleRate, frame);
    });
    ResamplingPcmDataSource resampling(source);
    const auto blockOut = static_cast<std::size_t>(requested.sampleRate / 100);
    std::vector<double> mono;
    for (int i = 0; i < 100; ++i) {
        const auto result = read(resampling, requested, blockOut);
        ASSERT_EQ(result.status, AudioChunkStatus::Normal);
        ASSERT_EQ(result.frames, blockOut) << "read " << i;
        for (std::size_t f = 0; f < result.frames; ++f) {
            // Channels carry the same signal.
            if (requested.channels == 2) {
                ASSERT_EQ(result.samples[2 * f], result.samples[2 * f + 1]);
            }
            mono.push_back(result.samples[f * requested.channels]);
        }
    }
    EXPECT_THAT(source->requests, Each(static_cast<std::size_t>(sourceFormat.sampleRate / 100)));
    EXPECT_THAT(source->requests, SizeIs(100));

    // Skip the filter's start-up, then measure frequency by zero crossings
    // and amplitude by the peak.
    const std::size_t skip = mono.size() / 10;
    int crossings = 0;
    double peak = 0.0;
    double firstCrossing = -1.0;
    double lastCrossing = -1.0;
    for (std::size_t i = skip + 1; i < mono.size(); ++i) {
        peak = std::max(peak, std::abs(mono[i]));
        if ((mono[i - 1] < 0.0) != (mono[i] < 0.0)) {
            const double at = static_cast<double>(i - 1) + mono[i - 1] / (mono[i - 1] - mono[i]);
            if (firstCrossing < 0.0) firstCrossing = at;
            lastCrossing = at;
            ++crossings;
        }
    }
    ASSERT_GT(crossings, 10);
    const double measured = (crossings - 1) / 2.0 * requested.sampleRate / (lastCrossing - firstCrossing);
    EXPECT_NEAR(measured, kFrequency, kFrequency * 0.002);
    EXPECT_NEAR(peak, 10000.0, 300.0);
}

INSTANTIATE_TEST_SUITE_P(
    Conversions, ResamplingRates,
    ::testing::Values(RateCase{{48000, 2, 16}, {16000, 1, 16}}, RateCase{{44100, 2, 16}, {48000, 2, 16}},
                      RateCase{{16000, 1, 16}, {48000, 2, 16}}, RateCase{{8000, 1, 16}, {44100, 1, 16}},
                      RateCase{{48000, 1, 16}, {48000, 2, 16}}, RateCase{{32000, 2, 16}, {24000, 2, 16}}));

TEST(ResamplingPcmDataSource, SmallReadsAreServedFromTheConvertedBlock) {
    auto source = std::make_shared<FakeSource>(
        PcmFormat{16000, 1, 16}, [](std::int64_t frame, std::size_t) { return static_cast<std::int16_t>(frame % 1000); });
    ResamplingPcmDataSource resampling(source);
    const PcmFormat requested{16000, 2, 16};
    std::vector<std::int16_t> left;
    for (int i = 0; i < 32; ++i) {
        const auto result = read(resampling, requested, 50);
        ASSERT_EQ(result.frames, 50u);
        for (std::size_t f = 0; f < result.frames; ++f) left.push_back(result.samples[2 * f]);
    }
    // 32 reads of 50 frames take exactly ten 160-frame blocks and lose nothing.
    EXPECT_THAT(source->requests, SizeIs(10));
    for (std::size_t i = 0; i < left.size(); ++i) ASSERT_EQ(left[i], static_cast<std::int16_t>(i % 1000));
}

TEST(ResamplingPcmDataSource, ShortBlocksArePaddedWithSilence) {
    test_support::LogCapture log{spdlog::level::trace};
    auto source = std::make_shared<FakeSource>(PcmFormat{16000, 1, 16}, [](std::int64_t, std::size_t) { return 500; });
    source->shortBlock = 100;
    ResamplingPcmDataSource resampling(source);
    const auto result = read(resampling, {16000, 2, 16}, 160);
    EXPECT_EQ(result.status, AudioChunkStatus::Normal);
    ASSERT_EQ(result.frames, 160u);
    EXPECT_EQ(result.samples[2 * 99], 500);
    EXPECT_EQ(result.samples[2 * 100], 0);
    EXPECT_EQ(result.samples[2 * 159 + 1], 0);
    EXPECT_THAT(log.texts(), Contains("ResamplingPcmDataSourceNonOwning got unfull audio frame: 100 of expected 160"));
}

TEST(ResamplingPcmDataSource, EndOfSourceIsPassedOnWithoutComplaint) {
    test_support::LogCapture log{spdlog::level::trace};
    auto source = std::make_shared<FakeSource>(PcmFormat{16000, 1, 16}, [](std::int64_t, std::size_t) { return 1; });
    source->endAt = 200;
    ResamplingPcmDataSource resampling(source);
    EXPECT_EQ(read(resampling, {16000, 2, 16}, 160).status, AudioChunkStatus::Normal);
    const auto last = read(resampling, {16000, 2, 16}, 160);
    EXPECT_EQ(last.status, AudioChunkStatus::EndOfSource);
    EXPECT_EQ(last.frames, 160u);
    EXPECT_EQ(last.samples[2 * 39], 1);
    EXPECT_EQ(last.samples[2 * 40], 0);
    EXPECT_THAT(log.texts(), IsEmpty());
}

struct RefusalCase {
    PcmFormat source;
    PcmFormat requested;
    std::string logLine;
};

class ResamplingRefusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(ResamplingRefusals, FailWithNoFramesAndOneLogLine) {
    const auto& param = GetParam();
    test_support::LogCapture log{spdlog::level::trace};
    auto source = std::make_shared<FakeSource>(param.source, [](std::int64_t, std::size_t) { return 1; });
    ResamplingPcmDataSource resampling(source);
    for (int i = 0; i < 3; ++i) {
        const auto result = read(resampling, param.requested, 160);
        EXPECT_EQ(result.status, AudioChunkStatus::Failure);
        EXPECT_EQ(result.frames, 0u);
    }
    EXPECT_THAT(source->requests, IsEmpty());
    // Repeated reads of the same misfit are logged once.
    EXPECT_THAT(log.texts(), ElementsAre(param.logLine));
}

INSTANTIATE_TEST_SUITE_P(
    Unsupported, ResamplingRefusals,
    ::testing::Values(
        RefusalCase{{48000, 3, 16},
                    {48000, 1, 16},
                    "ResamplingPcmDataSourceNonOwning from 3 channels input to 1 channels output is not supported"},
        RefusalCase{{48000, 1, 16},
                    {48000, 6, 16},
                    "ResamplingPcmDataSourceNonOwning from 1 channels input to 6 channels output is not supported"},
        RefusalCase{{48000, 2, 16}, {48000, 2, 24}, "ResamplingPcmDataSourceNonOwning does not support non-16 bit PCM"},
        RefusalCase{{48000, 2, 8}, {48000, 1, 16}, "ResamplingPcmDataSourceNonOwning does not support non-16 bit PCM"},
        RefusalCase{{48000, 2, 16},
                    {0, 2, 16},
                    "ResamplingPcmDataSourceNonOwning cannot initialize resampler for inSampleRate: 48000, "
                    "outSampleRate: 0, outChannels: 2"},
        RefusalCase{{48000, 1, 16},
                    {1'000'000'000, 1, 16},
                    "ResamplingPcmDataSourceNonOwning cannot initialize resampler for inSampleRate: 48000, "
                    "outSampleRate: 1000000000, outChannels: 1"},
        RefusalCase{{48000, 64, 16},
                    {44100, 64, 16},
                    "ResamplingPcmDataSourceNonOwning cannot initialize resampler for inSampleRate: 48000, "
                    "outSampleRate: 44100, outChannels: 64"},
        RefusalCase{{0, 2, 16},
                    {48000, 2, 16},
                    "ResamplingPcmDataSourceNonOwning got unusable source format: 0 Hz, 2 ch, 16 bit"},
        RefusalCase{{48000, 0, 16},
                    {48000, 2, 16},
                    "ResamplingPcmDataSourceNonOwning got unusable source format: 48000 Hz, 0 ch, 16 bit"}));

TEST(ResamplingPcmDataSource, SourceFailureGivesFailure) {
    auto source = std::make_shared<FakeSource>(PcmFormat{16000, 1, 16}, [](std::int64_t, std::size_t) { return 1; });
    source->failing = true;
    ResamplingPcmDataSource resampling(source);
    const auto converted = read(resampling, {48000, 2, 16}, 480);
    EXPECT_EQ(converted.status, AudioChunkStatus::Failure);
    EXPECT_EQ(converted.frames, 0u);
    const auto passed = read(resampling, {16000, 1, 16}, 160);
    EXPECT_EQ(passed.status, AudioChunkStatus::Failure);
    EXPECT_EQ(passed.frames, 0u);
}

class OtherProvider : public transport::AudioChunkAdaptiveProvider {
public:
    bool isSameSource(const AudioChunkAdaptiveProvider&) const override { return false; }
    AudioChunkStatus readChunk(const PcmFormat&, void*, std::size_t, std::size_t& framesRead,
                               std::int64_t*) override {
        framesRead = 0;
        return AudioChunkStatus::Failure;
    }
};

TEST(AudioDeviceModuleFactory, ResultsKeepTheirSourceAndCompareBySource) {
    const AudioDeviceModuleFactory factory;
    auto source = std::make_shared<FakeSource>(PcmFormat{16000, 1, 16}, [](std::int64_t, std::size_t) { return 3; });
    auto other = std::make_shared<FakeSource>(PcmFormat{16000, 1, 16}, [](std::int64_t, std::size_t) { return 3; });
    const std::weak_ptr<FakeSource> watch = source;

    auto first = factory.createResamplingPcmDataSource(source);
    auto second = factory.createResamplingPcmDataSource(source);
    auto third = factory.createResamplingPcmDataSource(other);
    const ResamplingPcmDataSourceNonOwning plain(source.get());
    const OtherProvider foreign;
    EXPECT_TRUE(first->isSameSource(*second));
    EXPECT_TRUE(first->isSameSource(plain));
    EXPECT_TRUE(plain.isSameSource(*first));
    EXPECT_FALSE(first->isSameSource(*third));
    EXPECT_FALSE(first->isSameSource(foreign));

    source.reset();
    second.reset();
    ASSERT_FALSE(watch.expired());
    // The result still plays after every other owner dropped the source.
    const auto result = read(*first, {48000, 2, 16}, 480);
    EXPECT_EQ(result.frames, 480u);
    first.reset();
    EXPECT_TRUE(watch.expired());
}

TEST(AudioDeviceModuleFactory, EmptySourceIsReportedAndNeverRead) {
    test_support::LogCapture log{spdlog::level::trace};
    auto provider = AudioDeviceModuleFactory().createResamplingPcmDataSource(nullptr);
    const auto reports = log.texts(spdlog::level::critical);
    ASSERT_THAT(reports, SizeIs(1));
    EXPECT_THAT(reports[0], HasSubstr("(m_source)"));
    EXPECT_EQ(read(*provider, {48000, 2, 16}, 480).status, AudioChunkStatus::Failure);
    EXPECT_FALSE(provider->isSameSource(*AudioDeviceModuleFactory().createResamplingPcmDataSource(nullptr)));
}

}  // namespace
}  // namespace vadiz
