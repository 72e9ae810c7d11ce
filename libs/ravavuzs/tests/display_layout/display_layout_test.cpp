#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "test_support/death_test.h"
#include "test_support/log_capture.h"
#include "vadiz/display_layout.h"

namespace vadiz {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using Fit = VideoLayout::Fit;
using Size = math::geometry::Size;
using Layouts = std::map<std::string, std::string>;

ParticipantKeyInternal user(std::int64_t id, std::int8_t device = 0) {
    return {id, ParticipantType::USER, device};
}

VideoStreamKeyInternal camera(std::int64_t id, std::int8_t device = 0) {
    return {VideoSourceType::CAMERA, user(id, device)};
}

VideoStreamKeyInternal screen(std::int64_t id) { return {VideoSourceType::SCREEN, user(id)}; }

VideoStreamKeyInternal movie(std::int64_t id, std::int64_t movieId) {
    return {VideoSourceType::MOVIE, user(id), MovieKeyInternal{movieId}};
}

VideoLayout layout(std::uint16_t width, std::uint16_t height, std::int8_t priority = 0, Fit fit = Fit::CONTAIN) {
    return {width, height, priority, fit};
}

std::vector<std::string> assertionsIn(const test_support::LogCapture& log) {
    return log.texts(spdlog::level::critical);
}

// Collects what the display layout hands to its send function.
class DisplayLayoutTest : public ::testing::Test {
protected:
    explicit DisplayLayoutTest(std::uint64_t maxLayouts = 32)
        : m_layout(maxLayouts, [this](signaling::UpdateDisplayLayoutCommand command) {
              m_sent.push_back(std::move(command.layouts));
          }) {}

    // The layouts of every command sent since the last call.
    std::vector<Layouts> takeSent() { return std::exchange(m_sent, {}); }

    // Makes sending possible with nothing stored.
    void allowSending() {
        m_layout.onSendingLayoutsUpdateAllowed();
        ASSERT_THAT(takeSent(), IsEmpty());
    }

    // What the server is told about one request of a single stream when
    // sending is already allowed and it held nothing before.
    Layouts mergedFirstRequest(std::vector<DisplayLayout::Entry> entries) {
        m_layout.onSendingLayoutsUpdateAllowed();
        takeSent();
        m_layout.update(std::move(entries));
        auto sent = takeSent();
        return sent.empty() ? Layouts{} : sent.front();
    }

    DisplayLayout m_layout;
    std::vector<Layouts> m_sent;
};

// --- scaled pixel count ---

TEST(DisplayLayoutScaleFactor, PixelsOfTheScaledStream) {
    struct Case {
        Size stream;
        VideoLayout layout;
        std::int64_t pixels;
    };
    const Case cases[] = {
        {{1280, 720}, layout(320, 320, 0, Fit::COVER), 569 * 320},    // 182080
        {{1280, 720}, layout(480, 270, 0, Fit::CONTAIN), 480 * 270},  // 129600
        {{1280, 720}, layout(320, 320, 0, Fit::CONTAIN), 320 * 180},
        {{1920, 1080}, layout(100, 100, 0, Fit::CONTAIN), 100 * 57},  // 56.25 rounds up
        {{1920, 1080}, layout(100, 100, 0, Fit::COVER), 178 * 100},   // 177.8 rounds up
        {{640, 360}, layout(0, 0, 0, Fit::COVER), 0},
        {{1, 1}, layout(65535, 65535, 0, Fit::COVER), 65535LL * 65535LL},
        // Far beyond 32 bits per side: saturates instead of overflowing.
        {{1, 2'000'000'000}, layout(65535, 1, 0, Fit::COVER), 65535LL * 2147483647LL},
    };
    test_support::LogCapture log;
    for (const auto& c : cases) {
        EXPECT_EQ(DisplayLayout::getScaleFactor(c.stream, c.layout), c.pixels)
            << c.stream.width << "x" << c.stream.height << " into " << c.layout;
    }
    EXPECT_THAT(assertionsIn(log), IsEmpty());
}

TEST(DisplayLayoutScaleFactor, EmptyStreamSizeIsReportedAndCountsNothing) {
    for (const Size size : {Size{0, 0}, Size{0, 720}, Size{1280, -1}, Size{-5, -5}}) {
        test_support::LogCapture log;
        EXPECT_EQ(DisplayLayout::getScaleFactor(size, layout(640, 360)), 0);
        const auto reports = assertionsIn(log);
        ASSERT_THAT(reports, SizeIs(1));
        EXPECT_THAT(reports[0], HasSubstr("(!streamSize.isEmpty())"));
        EXPECT_THAT(reports[0], HasSubstr("Unexpected empty streamSize"));
    }
}

TEST(DisplayLayoutScaleFactorDeathTest, UnknownFitStopsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            test_support::logToStderr();
            DisplayLayout::getScaleFactor({1280, 720}, layout(640, 360, 0, static_cast<Fit>(7)));
        },
        "VADIZ_UNREACHABLE was reached.*in function 'getScaleFactor'");
}

// --- construction ---

TEST(DisplayLayoutConstruction, EmptySendFunctionIsReportedAndNeverCalled) {
    test_support::LogCapture log;
    DisplayLayout layout(32, {});
    const auto reports = assertionsIn(log);
    ASSERT_THAT(reports, SizeIs(1));
    EXPECT_THAT(reports[0], HasSubstr("(m_sendUpdateDisplayLayoutCommand)"));
    EXPECT_THAT(reports[0], HasSubstr("in function 'DisplayLayout'"));

    layout.update({{camera(2), ::vadiz::layout(640, 360)}});
    layout.onSendingLayoutsUpdateAllowed();
    layout.update({{camera(3), ::vadiz::layout(640, 360)}});
    layout.eraseParticipant(user(3));
    EXPECT_THAT(assertionsIn(log), SizeIs(1));
}

// --- merging one request ---

TEST_F(DisplayLayoutTest, DuplicatesWithoutStreamSizeKeepTheLargerAreaWithTheHighestPriority) {
    EXPECT_EQ(mergedFirstRequest({{camera(2), layout(640, 360, 1, Fit::CONTAIN)},
                                  {camera(2), layout(320, 180, 3, Fit::COVER)}}),
              (Layouts{{"u2:sCAMERA", "p=3:sz=640x360:fit=cn"}}));
}

TEST_F(DisplayLayoutTest, EqualAreasWithoutStreamSizePreferCover) {
    struct Case {
        VideoLayout first;
        VideoLayout second;
        std::string kept;
    };
    const Case cases[] = {
        {layout(640, 360, 0, Fit::CONTAIN), layout(640, 360, 0, Fit::COVER), "p=0:sz=640x360:fit=cv"},
        {layout(640, 360, 0, Fit::COVER), layout(640, 360, 0, Fit::CONTAIN), "p=0:sz=640x360:fit=cv"},
        {layout(400, 100, 0, Fit::CONTAIN), layout(200, 200, 0, Fit::COVER), "p=0:sz=200x200:fit=cv"},
        {layout(200, 200, 0, Fit::COVER), layout(400, 100, 0, Fit::CONTAIN), "p=0:sz=200x200:fit=cv"},
        {layout(400, 100, 2, Fit::CONTAIN), layout(200, 200, 1, Fit::CONTAIN), "p=2:sz=400x100:fit=cn"},
    };
    for (const auto& c : cases) {
        DisplayLayout displayLayout(32, [this](auto command) { m_sent.push_back(command.layouts); });
        displayLayout.update({{camera(2), c.first}, {camera(2), c.second}});
        displayLayout.onSendingLayoutsUpdateAllowed();
        EXPECT_THAT(takeSent(), ElementsAre(Layouts{{"u2:sCAMERA", c.kept}})) << c.first << " then " << c.second;
    }
}

TEST_F(DisplayLayoutTest, KnownStreamSizeJudgesByScaledPixels) {
    m_layout.onVideoStreamSizeChanged(camera(2), {1280, 720});
    // 320x320 cover shows 569x320 of the stream, more than 480x270 contain,
    // although its area is smaller; in either order.
    EXPECT_EQ(mergedFirstRequest({{camera(2), layout(480, 270, 5, Fit::CONTAIN)},
                                  {camera(2), layout(320, 320, 1, Fit::COVER)}}),
              (Layouts{{"u2:sCAMERA", "p=5:sz=320x320:fit=cv"}}));
    m_layout.update({});
    takeSent();
    m_layout.update({{camera(2), layout(320, 320, 1, Fit::COVER)}, {camera(2), layout(480, 270, 5, Fit::CONTAIN)}});
    EXPECT_THAT(takeSent(), ElementsAre(Layouts{{"u2:sCAMERA", "p=5:sz=320x320:fit=cv"}}));
}

TEST_F(DisplayLayoutTest, KnownStreamSizeKeepsTheFirstOnEqualPixels) {
    m_layout.onVideoStreamSizeChanged(camera(2), {1280, 720});
    // Both show 640x360 of a 16:9 stream; the area rule would have taken cover.
    EXPECT_EQ(mergedFirstRequest({{camera(2), layout(640, 360, 0, Fit::CONTAIN)},
                                  {camera(2), layout(640, 360, 0, Fit::COVER)}}),
              (Layouts{{"u2:sCAMERA", "p=0:sz=640x360:fit=cn"}}));
}

TEST_F(DisplayLayoutTest, EmptyStreamSizeFallsBackToTheAreaRule) {
    m_layout.onVideoStreamSizeChanged(camera(2), {1280, 720});
    m_layout.onVideoStreamSizeChanged(camera(2), {0, 0});
    test_support::LogCapture log;
    EXPECT_EQ(mergedFirstRequest({{camera(2), layout(640, 360, 0, Fit::CONTAIN)},
                                  {camera(2), layout(640, 360, 0, Fit::COVER)}}),
              (Layouts{{"u2:sCAMERA", "p=0:sz=640x360:fit=cv"}}));
    EXPECT_THAT(assertionsIn(log), IsEmpty());
}

TEST_F(DisplayLayoutTest, StreamSizeAppliesToItsOwnStreamOnly) {
    m_layout.onVideoStreamSizeChanged(camera(2), {1280, 720});
    EXPECT_EQ(mergedFirstRequest({{camera(3), layout(640, 360, 0, Fit::CONTAIN)},
                                  {camera(3), layout(640, 360, 0, Fit::COVER)}}),
              (Layouts{{"u3:sCAMERA", "p=0:sz=640x360:fit=cv"}}));
}

class CappedDisplayLayoutTest : public DisplayLayoutTest {
protected:
    CappedDisplayLayoutTest() : DisplayLayoutTest(3) {}
};

TEST_F(CappedDisplayLayoutTest, StreamsBeyondTheCapAreDroppedWhileKnownOnesStillMerge) {
    const auto sent = mergedFirstRequest({{camera(1), layout(320, 180)},
                                          {camera(2), layout(320, 180)},
                                          {camera(3), layout(320, 180)},
                                          {camera(4), layout(1280, 720, 9)},
                                          {camera(1), layout(640, 360, 2)}});
    EXPECT_EQ(sent, (Layouts{{"u1:sCAMERA", "p=2:sz=640x360:fit=cn"},
                             {"u2:sCAMERA", "p=0:sz=320x180:fit=cn"},
                             {"u3:sCAMERA", "p=0:sz=320x180:fit=cn"}}));
}

TEST_F(DisplayLayoutTest, ThirtyThirdStreamIsDropped) {
    std::vector<DisplayLayout::Entry> entries;
    for (int id = 1; id <= 33; ++id) entries.emplace_back(camera(id), layout(160, 90));
    entries.emplace_back(camera(33), layout(160, 90));
    entries.emplace_back(camera(32), layout(640, 360));
    const auto sent = mergedFirstRequest(entries);
    EXPECT_THAT(sent, SizeIs(32));
    EXPECT_FALSE(sent.contains("u33:sCAMERA"));
    EXPECT_EQ(sent.at("u32:sCAMERA"), "p=0:sz=640x360:fit=cn");
}

// --- before and after sending is allowed ---

TEST_F(DisplayLayoutTest, RequestsAreStoredUntilSendingIsAllowedThenSentInFull) {
    m_layout.setSelfParticipantKey(user(1));
    m_layout.update({{camera(2), layout(640, 360, 1)}, {camera(3), layout(320, 180)}});
    m_layout.update({{camera(2), layout(640, 360, 2, Fit::COVER)},
                     {camera(1), layout(320, 180)},                     // our own camera
                     {camera(4), layout(0, 0)},                         // zero size
                     {{VideoSourceType::UNKNOWN, user(5)}, layout(1, 1)}});
    EXPECT_THAT(takeSent(), IsEmpty());

    // Only the latest request counts, and nothing of it is left out here.
    m_layout.onSendingLayoutsUpdateAllowed();
    EXPECT_THAT(takeSent(), ElementsAre(Layouts{{"u2:sCAMERA", "p=2:sz=640x360:fit=cv"},
                                                {"u1:sCAMERA", "p=0:sz=320x180:fit=cn"},
                                                {"u4:sCAMERA", "p=0:sz=0x0:fit=cn"},
                                                {"u5:sUNKNOWN", "p=0:sz=1x1:fit=cn"}}));

    // From now on only differences go out.
    m_layout.update({{camera(2), layout(640, 360, 2, Fit::COVER)}});
    EXPECT_THAT(takeSent(), ElementsAre(Layouts{
                                {"u1:sCAMERA", "ss"}, {"u4:sCAMERA", "ss"}, {"u5:sUNKNOWN", "ss"}}));
}

TEST_F(DisplayLayoutTest, NothingStoredSendsNothingWhenAllowed) {
    m_layout.onSendingLayoutsUpdateAllowed();
    EXPECT_THAT(takeSent(), IsEmpty());
    m_layout.update({{camera(2), layout(640, 360)}});
    EXPECT_THAT(takeSent(), ElementsAre(Layouts{{"u2:sCAMERA", "p=0:sz=640x360:fit=cn"}}));
}

TEST_F(DisplayLayoutTest, DifferencesLeaveOutUnknownZeroSizedAndOwnCameraAndScreen) {
    m_layout.setSelfParticipantKey(user(1, 2));
    allowSending();
    m_layout.update({{camera(1, 2), layout(320, 180)},
                     {screen(1), layout(320, 180)},
                     {{VideoSourceType::SCREEN, user(1, 2)}, layout(320, 180)},
                     {{VideoSourceType::MOVIE, user(1, 2)}, layout(320, 180)},  // no movie id
                     {{VideoSourceType::MOVIE, user(1, 2), MovieKeyInternal{7}}, layout(320, 180)},
                     {camera(1), layout(320, 180)},  // same user, other device
                     {camera(3), layout(0, 0, 5, Fit::COVER)},
                     {camera(4), layout(0, 10)},
                     {{VideoSourceType::UNKNOWN, user(5)}, layout(320, 180)}});
    EXPECT_THAT(takeSent(), ElementsAre(Layouts{{"u1:sCAMERA", "p=0:sz=320x180:fit=cn"},
                                                {"u1:sSCREEN", "p=0:sz=320x180:fit=cn"},
                                                {"u1:d2:sMOVIE:m7", "p=0:sz=320x180:fit=cn"},
                                                {"u4:sCAMERA", "p=0:sz=0x10:fit=cn"}}));
}

TEST_F(DisplayLayoutTest, ResizesUpToATenthAreNotResent) {
    allowSending();
    m_layout.update({{camera(2), layout(640, 360, 1)}, {camera(3), layout(100, 100)}});
    takeSent();

    struct Step {
        VideoLayout next;
        bool resent;
    };
    const Step steps[] = {
        {layout(660, 360, 1), false},                // about 0.03
        {layout(640, 360, 1), false},
        {layout(720, 405, 1), true},                 // about 0.27
        {layout(720, 405, 2), true},                 // priority
        {layout(720, 405, 2, Fit::COVER), true},     // fit
        {layout(720, 405, 2, Fit::COVER), false},
        {layout(700, 400, 2, Fit::COVER), false},    // shrinking counts the same way
        {layout(720, 405, 2, Fit::COVER), false},
        {layout(648, 405, 2, Fit::COVER), false},    // exactly a tenth
        {layout(713, 405, 2, Fit::COVER), true},     // just over a tenth of 648
    };
    for (const auto& step : steps) {
        m_layout.update({{camera(2), step.next}, {camera(3), layout(100, 100)}});
        const auto sent = takeSent();
        if (step.resent) {
            EXPECT_THAT(sent, ElementsAre(Layouts{{"u2:sCAMERA", toString(step.next)}})) << step.next;
        } else {
            EXPECT_THAT(sent, IsEmpty()) << step.next;
        }
    }
}

TEST_F(DisplayLayoutTest, SmallResizesAreMeasuredFromTheLastAcceptedRequest) {
    allowSending();
    m_layout.update({{camera(2), layout(640, 360)}});
    takeSent();
    // Each step is under a tenth of the one before, so none is sent, although
    // 760 is far from the 640 the server was told.
    for (const std::uint16_t width : {660, 690, 720, 760}) {
        m_layout.update({{camera(2), layout(width, 360)}});
        EXPECT_THAT(takeSent(), IsEmpty()) << width;
    }
    // More than a tenth beyond 760.
    m_layout.update({{camera(2), layout(840, 360)}});
    EXPECT_THAT(takeSent(), ElementsAre(Layouts{{"u2:sCAMERA", "p=0:sz=840x360:fit=cn"}}));
}

TEST_F(DisplayLayoutTest, DroppedStreamIsWithdrawnAndLaterRequestedInFull) {
    allowSending();
    m_layout.update({{camera(2), layout(640, 360)}, {movie(3, 9), layout(1280, 720, 4, Fit::COVER)}});
    EXPECT_THAT(takeSent(), ElementsAre(Layouts{{"u2:sCAMERA", "p=0:sz=640x360:fit=cn"},
                                                {"u3:sMOVIE:m9", "p=4:sz=1280x720:fit=cv"}}));
    m_layout.update({{movie(3, 9), layout(1280, 720, 4, Fit::COVER)}});
    EXPECT_THAT(takeSent(), ElementsAre(Layouts{{"u2:sCAMERA", "ss"}}));
    m_layout.update({{movie(3, 9), layout(1280, 720, 4, Fit::COVER)}, {camera(2), layout(640, 360)}});
    EXPECT_THAT(takeSent(), ElementsAre(Layouts{{"u2:sCAMERA", "p=0:sz=640x360:fit=cn"}}));
    m_layout.update({});
    EXPECT_THAT(takeSent(), ElementsAre(Layouts{{"u2:sCAMERA", "ss"}, {"u3:sMOVIE:m9", "ss"}}));
    m_layout.update({});
    EXPECT_THAT(takeSent(), IsEmpty());
}

// --- participant removal ---

TEST_F(DisplayLayoutTest, RemovingAParticipantBeforeSendingIsAllowedWithdrawsItsStreams) {
    m_layout.update({{camera(2), layout(640, 360)},
                     {screen(2), layout(1280, 720)},
                     {camera(2, 1), layout(320, 180)},
                     {camera(3), layout(320, 180)}});
    m_layout.eraseParticipant(user(2));
    EXPECT_THAT(takeSent(), ElementsAre(Layouts{{"u2:sCAMERA", "ss"}, {"u2:sSCREEN", "ss"}}));

    m_layout.eraseParticipant(user(2));
    m_layout.eraseParticipant(user(9));
    EXPECT_THAT(takeSent(), IsEmpty());

    m_layout.onSendingLayoutsUpdateAllowed();
    EXPECT_THAT(takeSent(), ElementsAre(Layouts{{"u2:d1:sCAMERA", "p=0:sz=320x180:fit=cn"},
                                                {"u3:sCAMERA", "p=0:sz=320x180:fit=cn"}}));
}

TEST_F(DisplayLayoutTest, RemovingAParticipantForgetsItsStreamSizes) {
    m_layout.onVideoStreamSizeChanged(camera(2), {1280, 720});
    m_layout.onVideoStreamSizeChanged(camera(3), {1280, 720});
    m_layout.eraseParticipant(user(2));
    EXPECT_THAT(takeSent(), IsEmpty());
    // Without its size the area rule decides for u2 (cover); u3 keeps the first.
    EXPECT_EQ(mergedFirstRequest({{camera(2), layout(640, 360, 0, Fit::CONTAIN)},
                                  {camera(2), layout(640, 360, 0, Fit::COVER)},
                                  {camera(3), layout(640, 360, 0, Fit::CONTAIN)},
                                  {camera(3), layout(640, 360, 0, Fit::COVER)}}),
              (Layouts{{"u2:sCAMERA", "p=0:sz=640x360:fit=cv"}, {"u3:sCAMERA", "p=0:sz=640x360:fit=cn"}}));
}

// --- stream sizes ---

TEST_F(DisplayLayoutTest, StreamSizeChangeIsLoggedAndSendsNothing) {
    allowSending();
    m_layout.update({{camera(2), layout(640, 360)}});
    takeSent();
    test_support::LogCapture log;
    m_layout.onVideoStreamSizeChanged(camera(2, 3), {1920, 1080});
    m_layout.onVideoStreamSizeChanged(movie(4, 11), {-1, 0});
    EXPECT_TRUE(log.contains(spdlog::level::debug, "onVideoStreamSizeChanged u2:d3:sCAMERA 1920x1080"));
    EXPECT_TRUE(log.contains(spdlog::level::debug, "onVideoStreamSizeChanged u4:sMOVIE:m11 -1x0"));
    EXPECT_THAT(takeSent(), IsEmpty());
}

}  // namespace
}  // namespace vadiz
