#include "common_audio/resampler/push_resampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

TEST(PushResampler, RefusesWhatItCannotServe) {
    webrtc::PushResampler<std::int16_t> resampler;
    std::int16_t sample = 0;
    EXPECT_EQ(resampler.Resample(&sample, 1, &sample, 1), -1);  // not set up
    EXPECT_EQ(resampler.InitializeIfNeeded(0, 48000, 1), -1);
    EXPECT_EQ(resampler.InitializeIfNeeded(48000, -1, 1), -1);
    EXPECT_EQ(resampler.InitializeIfNeeded(48000, 16000, 0), -1);
    EXPECT_EQ(resampler.InitializeIfNeeded(48000, 16000, 33), -1);
    EXPECT_EQ(resampler.InitializeIfNeeded(48000, 800000, 1), -1);
    EXPECT_EQ(resampler.InitializeIfNeeded(48000, 16000, 2), 0);
    std::int16_t three[3] = {};
    std::int16_t out[8] = {};
    EXPECT_EQ(resampler.Resample(three, 3, out, 8), -1);  // not whole frames
}

// Pushing N frames in any block sizes yields ceil(N * dst / src) frames.
TEST(PushResampler, OutputCountFollowsTheRateRatioForAnyBlocking) {
    struct Case {
        int src;
        int dst;
        std::vector<std::size_t> blocks;
    };
    const Case cases[] = {
        {48000, 16000, {480, 480, 7, 1, 300}},
        {44100, 48000, {441, 441, 441, 13}},
        {8000, 44100, {80, 1, 1, 1, 79}},
        {22050, 16000, {220, 221, 220}},
        {44101, 48000, {441, 100, 1000}},  // coprime rates use kernels made on the fly
    };
    for (const auto& c : cases) {
        webrtc::PushResampler<std::int16_t> resampler;
        ASSERT_EQ(resampler.InitializeIfNeeded(c.src, c.dst, 1), 0);
        std::uint64_t pushed = 0;
        std::uint64_t produced = 0;
        for (const auto block : c.blocks) {
            std::vector<std::int16_t> in(block, 100);
            std::vector<std::int16_t> out(block * c.dst / c.src + 4);
            const int made = resampler.Resample(in.data(), in.size(), out.data(), out.size());
            ASSERT_GE(made, 0);
            pushed += block;
            produced += static_cast<std::uint64_t>(made);
            const std::uint64_t expected = (pushed * c.dst + c.src - 1) / c.src;
            EXPECT_EQ(produced, expected) << c.src << " -> " << c.dst << " after " << pushed;
        }
    }
}

TEST(PushResampler, ConstantSignalKeepsItsLevelPerChannel) {
    webrtc::PushResampler<std::int16_t> resampler;
    ASSERT_EQ(resampler.InitializeIfNeeded(44100, 16000, 2), 0);
    std::vector<std::int16_t> in(441 * 2);
    for (std::size_t i = 0; i < 441; ++i) {
        in[2 * i] = 20000;
        in[2 * i + 1] = -7000;
    }
    std::vector<std::int16_t> out(170 * 2);
    for (int block = 0; block < 10; ++block) {
        const int made = resampler.Resample(in.data(), in.size(), out.data(), out.size());
        ASSERT_EQ(made, 160 * 2);
    }
    // Well past the start-up, both channels sit at their own level.
    for (std::size_t i = 0; i < 160; ++i) {
        EXPECT_NEAR(out[2 * i], 20000, 2);
        EXPECT_NEAR(out[2 * i + 1], -7000, 2);
    }
}

TEST(PushResampler, OutputThatDoesNotFitWaitsForTheNextCall) {
    webrtc::PushResampler<std::int16_t> resampler;
    ASSERT_EQ(resampler.InitializeIfNeeded(16000, 48000, 1), 0);
    std::vector<std::int16_t> in(160, 1000);
    std::vector<std::int16_t> out(480);
    EXPECT_EQ(resampler.Resample(in.data(), in.size(), out.data(), 100), 100);
    EXPECT_EQ(resampler.Resample(nullptr, 0, out.data(), out.size()), 380);
    EXPECT_EQ(resampler.Resample(nullptr, 0, out.data(), out.size()), 0);
}

TEST(PushResampler, SameRateCopiesAndKeepsStateAcrossEqualSetups) {
    webrtc::PushResampler<std::int16_t> resampler;
    ASSERT_EQ(resampler.InitializeIfNeeded(48000, 48000, 2), 0);
    const std::int16_t in[] = {1, 2, 3, 4, 5, 6};
    std::int16_t out[6] = {};
    EXPECT_EQ(resampler.Resample(in, 6, out, 4), 4);
    EXPECT_EQ(out[3], 4);
    ASSERT_EQ(resampler.InitializeIfNeeded(48000, 48000, 2), 0);  // unchanged: pending frame kept
    EXPECT_EQ(resampler.Resample(nullptr, 0, out, 6), 2);
    EXPECT_EQ(out[0], 5);
    EXPECT_EQ(out[1], 6);
}

TEST(PushResampler, LoudInputSaturatesInsteadOfWrapping) {
    webrtc::PushResampler<std::int16_t> resampler;
    ASSERT_EQ(resampler.InitializeIfNeeded(8000, 48000, 1), 0);
    // A full-scale square wave overshoots after band-limiting (Gibbs).
    std::vector<std::int16_t> in(800);
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = (i / 20) % 2 == 0 ? 32767 : -32768;
    std::vector<std::int16_t> out(4800);
    const int made = resampler.Resample(in.data(), in.size(), out.data(), out.size());
    ASSERT_EQ(made, 4800);
    int jumps = 0;
    for (std::size_t i = 1; i < out.size(); ++i) {
        if (std::abs(out[i] - out[i - 1]) > 30000) ++jumps;
    }
    EXPECT_EQ(jumps, 0);
}

}  // namespace
