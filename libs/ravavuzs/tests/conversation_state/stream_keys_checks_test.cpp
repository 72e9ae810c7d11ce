// The per-frame checks of remote media, audio keys of known owners, and the
// way back from a movie stream key the application names.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "../common/log_capture.h"
#include "model_fixture.h"

namespace vadiz {
namespace {

using test::ModelFixture;

class StreamKeyChecksTest : public ModelFixture {
protected:
    test::LogCapture log;

    StreamKeyChecksTest() { initSelf(); }

    // USER `id` with the external id "555" (unless said otherwise).
    void add(std::int64_t id, signaling::MediaSettings media = {}, std::uint8_t speaking = 0,
             std::string externalId = "555") {
        signaling::Participant p;
        p.id = id;
        p.idType = signaling::ParticipantType::USER;
        p.externalId = signaling::ExternalId{std::move(externalId), ExternalIdType::ORBO};
        p.mediaSettings = media;
        model.storeChangedParticipant(p);
        const_cast<ParticipantRecord&>(model.getParticipantMap().at(user(id))).speaking = speaking;
    }

    std::size_t movieKeyAssertions() const {
        const auto lines = log.lines();
        return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.starts_with("critical: Assertion failed (!(isCamera() || isScreencast()) || !this->movieKey)");
        }));
    }
};

TEST_F(StreamKeyChecksTest, FrameChecksReadTheOwnersRecord) {
    struct Case {
        std::optional<bool> audio;
        std::optional<bool> animoji;
        std::uint8_t speaking;
        bool speakingWithMicrophone;
        bool animojiOn;
    };
    const Case cases[] = {
        {true, true, 1, true, true},
        {std::nullopt, false, 1, false, false},
        {false, std::nullopt, 1, false, false},
        {true, true, 0, false, true},
    };
    for (const auto& c : cases) {
        signaling::MediaSettings media;
        media.isAudioEnabled = c.audio;
        media.isAnimojiEnabled = c.animoji;
        add(10, media, c.speaking);
        EXPECT_EQ(model.isSpeakingWithMicrophone(user(10)), c.speakingWithMicrophone) << "case " << (&c - cases);
        EXPECT_EQ(model.isAnimojiOn(user(10)), c.animojiOn) << "case " << (&c - cases);
    }
    EXPECT_FALSE(model.isSpeakingWithMicrophone(user(99)));
    EXPECT_FALSE(model.isAnimojiOn(user(99)));
}

TEST_F(StreamKeyChecksTest, AudioKeyOfAKnownOwnerInEachMode) {
    add(10);
    const ParticipantKeyExternal external{"555", ExternalIdType::ORBO, 0};
    const ParticipantKeyCommon expected[] = {user(10), external, toOrboParticipantKey(external)};
    for (std::uint8_t mode = 0; mode < 3; ++mode) {
        owner.keyMode = mode;
        EXPECT_EQ(model.toCommonAudioStreamKey(AudioStreamKeyInternal(user(10), AudioSourceType::MICROPHONE)),
                  AudioStreamKeyCommon(expected[mode], AudioSourceType::MICROPHONE))
            << int(mode);
    }
}

TEST_F(StreamKeyChecksTest, MovieStreamKeysComeBackThroughTheMovieIndexes) {
    add(10);
    const VideoStreamKeyInternal movie(VideoSourceType::MOVIE, user(10), MovieKeyInternal{33});
    model.insertOrAssignMovie(movie, std::string("10_33"), MovieRecord{});

    const ParticipantKeyExternal external{"555", ExternalIdType::ORBO, 0};
    const ParticipantKeyOrbo orbo = toOrboParticipantKey(external);
    struct Case {
        VideoStreamKeyCommon common;
        VideoStreamKeyInternal expected;
        std::size_t assertions;
    };
    const Case cases[] = {
        {VideoStreamKeyExternal(VideoSourceType::MOVIE, external, MovieKeyExternal{"10_33"}), movie, 0},
        {VideoStreamKeyOrbo(VideoSourceType::STREAM, orbo, toOrboMovieKey(MovieKeyExternal{"10_33"})),
         VideoStreamKeyInternal(VideoSourceType::STREAM, user(10), MovieKeyInternal{33}), 0},
        {VideoStreamKeyExternal(VideoSourceType::MOVIE, external, MovieKeyExternal{"10_34"}), {}, 0},
        // A camera never carries a movie: reported, and returned as built.
        {VideoStreamKeyExternal(VideoSourceType::CAMERA, external, MovieKeyExternal{"10_33"}),
         VideoStreamKeyInternal(VideoSourceType::CAMERA, user(10), MovieKeyInternal{33}), 1},
    };
    for (const auto& c : cases) {
        const auto before = movieKeyAssertions();
        EXPECT_EQ(model.toInternalVideoStreamKey(c.common), c.expected) << toString(c.common);
        EXPECT_EQ(movieKeyAssertions() - before, c.assertions) << toString(c.common);
    }
}

}  // namespace
}  // namespace vadiz
