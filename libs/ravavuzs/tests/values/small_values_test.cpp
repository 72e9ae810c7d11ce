#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support/log_capture.h"
#include "vadiz/participant_roles.h"
#include "vadiz/pcm_format.h"
#include "vadiz/recording_device_audio_capture_target.h"
#include "vadiz/transport/errors.h"
#include "vadiz/video_layout.h"

namespace vadiz {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;

TEST(VideoLayout, TextForm) {
    test_support::LogCapture log{spdlog::level::trace};
    const std::pair<VideoLayout, std::string> cases[] = {
        {{640, 360, 1, VideoLayout::Fit::COVER}, "p=1:sz=640x360:fit=cv"},
        {{0, 0, -1, VideoLayout::Fit::CONTAIN}, "p=-1:sz=0x0:fit=cn"},
        {{65535, 65535, 127, VideoLayout::Fit::CONTAIN}, "p=127:sz=65535x65535:fit=cn"},
        {{1, 2, -128, VideoLayout::Fit::COVER}, "p=-128:sz=1x2:fit=cv"},
    };
    for (const auto& [layout, text] : cases) {
        EXPECT_EQ(toString(layout), text);
        EXPECT_EQ(fmt::format("{}", layout), text);
    }
    EXPECT_EQ(getFit({0, 0, 0, VideoLayout::Fit::COVER}), "cv");
    EXPECT_THAT(log.texts(spdlog::level::critical), IsEmpty());
}

TEST(VideoLayout, UnknownFitIsReportedOnce) {
    test_support::LogCapture log{spdlog::level::trace};
    const VideoLayout layout{320, 180, 0, static_cast<VideoLayout::Fit>(2)};
    EXPECT_EQ(toString(layout), "p=0:sz=320x180:fit=");
    const auto reports = log.texts(spdlog::level::critical);
    ASSERT_THAT(reports, SizeIs(1));
    EXPECT_THAT(reports[0], HasSubstr("(false)"));
    EXPECT_THAT(reports[0], HasSubstr("in function 'getFit'"));
}

TEST(ParticipantRoles, Text) {
    struct Case {
        ParticipantRoles roles;
        std::string singular;
        std::string plural;
    };
    const Case cases[] = {
        {{false, false}, "regular user", "regular users"},
        {{true, false}, "admin", "admins"},
        {{false, true}, "creator", "creator"},
        {{true, true}, "creator,admin", "creator,admins"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toString(c.roles, false), c.singular);
        EXPECT_EQ(toString(c.roles, true), c.plural);
    }
}

TEST(ParticipantRoles, JoinStrings) {
    EXPECT_EQ(joinStrings({}, ","), "");
    EXPECT_EQ(joinStrings({"a"}, ", "), "a");
    EXPECT_EQ(joinStrings({"a", "", "c"}, "--"), "a----c");
    EXPECT_EQ(joinStrings({"", ""}, ""), "");
}

TEST(PcmFormat, Arithmetic) {
    const PcmFormat player{48000, 2, 16};
    EXPECT_EQ(samplesForDuration(player, 10), 480u);
    EXPECT_EQ(samplesForDuration({44100, 1, 16}, 10), 441u);
    EXPECT_EQ(samplesForDuration({44100, 1, 16}, 1), 44u);
    EXPECT_EQ(durationForSamples(player, 480), 10u);
    EXPECT_EQ(durationForSamples({44100, 1, 16}, 441), 10u);
    EXPECT_EQ(durationForSamples(player, 1), 0u);
    EXPECT_EQ(durationForSamples({0, 2, 16}, 480), 0u);
    EXPECT_EQ(bytesPerFrame(player), 4u);
    EXPECT_EQ(bytesForFrames(player, 480), 1920u);
    EXPECT_EQ(bytesPerFrame({16000, 1, 12}), 1u);
    EXPECT_EQ(bytesPerFrame({16000, 6, 24}), 18u);
    // 64-bit products: an hour at 48 kHz does not wrap.
    EXPECT_EQ(samplesForDuration(player, 3'600'000), 172'800'000u);
    EXPECT_EQ(durationForSamples(player, 172'800'000u), 3'600'000u);
    EXPECT_EQ(toString(player), "48000 Hz, 2 ch, 16 bit");
    EXPECT_NE(hash_value(player), hash_value(PcmFormat{48000, 1, 16}));
}

TEST(RecordingDeviceAudioCaptureTarget, EmptyAndEquality) {
    EXPECT_TRUE(RecordingDeviceAudioCaptureTarget{}.empty());
    EXPECT_FALSE(RecordingDeviceAudioCaptureTarget{"Line In"}.empty());
    EXPECT_EQ(RecordingDeviceAudioCaptureTarget{"Line In"}, RecordingDeviceAudioCaptureTarget{"Line In"});
    EXPECT_NE(RecordingDeviceAudioCaptureTarget{"Line In"}, RecordingDeviceAudioCaptureTarget{"line in"});
}

TEST(TransportErrors, ReasonTexts) {
    using namespace transport::errors;
    test_support::LogCapture log{spdlog::level::trace};
    const std::pair<TransportError, std::string> cases[] = {
        {std::monostate{}, ""},
        {server::Ws::Timeout, "server:ws:1:timeout"},
        {server::Ws::ObsoleteClient, "server:ws:102:obsolete-client"},
        {server::Ws::ConversationEnded, "server:ws:110:conversation-ended"},
        {network::Rtc::ConnectionTimeout, "network:rtc:1:RTC connection failed with timeout"},
    };
    for (const auto& [error, text] : cases) EXPECT_EQ(toReasonText(error), text);
    EXPECT_THAT(log.texts(spdlog::level::critical), IsEmpty());
}

TEST(TransportErrors, UnknownValueIsReportedAndGivesNoText) {
    using namespace transport::errors;
    test_support::LogCapture log{spdlog::level::trace};
    EXPECT_EQ(toReasonText(static_cast<server::Ws>(3)), "");
    EXPECT_EQ(toReasonText(static_cast<network::Rtc>(1)), "");
    const auto reports = log.texts(spdlog::level::critical);
    ASSERT_THAT(reports, SizeIs(2));
    for (const auto& report : reports) {
        EXPECT_THAT(report, HasSubstr("\"error description must exist\" (suffix != nullptr)"));
    }
}

}  // namespace
}  // namespace vadiz
