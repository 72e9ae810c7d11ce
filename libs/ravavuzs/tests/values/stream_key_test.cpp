#include "vadiz/stream_key.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <unordered_map>

#include "test_support/log_capture.h"

namespace vadiz {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;

ParticipantKeyInternal user(std::int64_t id, std::int8_t device = 0) { return {id, ParticipantType::USER, device}; }
ParticipantKeyInternal group(std::int64_t id, std::int8_t device = 0) { return {id, ParticipantType::GROUP, device}; }

VideoStreamKeyInternal video(VideoSourceType source, ParticipantKeyInternal participant, std::int64_t movie = 0) {
    VideoStreamKeyInternal key;
    key.source = source;
    key.participantKey = participant;
    key.movieKey.id = movie;
    return key;
}

TEST(StreamToken, WriterForms) {
    const std::pair<VideoStreamKeyInternal, std::string> cases[] = {
        {video(VideoSourceType::CAMERA, user(42)), "u42:sCAMERA"},
        {video(VideoSourceType::SCREEN, user(42, 2)), "u42:d2:sSCREEN"},
        {video(VideoSourceType::MOVIE, group(7), 15), "g7:sMOVIE:m15"},
        {video(VideoSourceType::STREAM, group(7), 0), "g7:sSTREAM:m0"},
        {video(VideoSourceType::ANIMOJI, user(1, -3)), "u1:d-3:sANIMOJI"},
        {video(VideoSourceType::UNKNOWN, user(1)), "u1:sUNKNOWN"},
        {video(static_cast<VideoSourceType>(9), user(1)), "u1:s"},
    };
    for (const auto& [key, token] : cases) EXPECT_EQ(toStreamToken(key), token);
}

struct ParseCase {
    std::string token;
    std::optional<VideoStreamKeyInternal> expected;
};

class StreamTokenParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(StreamTokenParse, ReadsTheTokenOrRefusesIt) {
    test_support::LogCapture log{spdlog::level::trace};
    EXPECT_EQ(parseVideoStreamKeyInternal(GetParam().token), GetParam().expected);
    EXPECT_THAT(log.texts(spdlog::level::critical), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Accepted, StreamTokenParse,
    ::testing::Values(ParseCase{"u42", video(VideoSourceType::CAMERA, user(42))},
                      ParseCase{"u42:m15", video(VideoSourceType::UNKNOWN, user(42), 15)},
                      ParseCase{"u42:sMOVIE:m15", video(VideoSourceType::MOVIE, user(42), 15)},
                      ParseCase{"m15:sMOVIE:u42", video(VideoSourceType::MOVIE, user(42), 15)},
                      ParseCase{"u42:sANIMOJI", video(VideoSourceType::ANIMOJI, user(42))},
                      ParseCase{"u42:d2:sSCREEN", video(VideoSourceType::SCREEN, user(42, 2))},
                      ParseCase{"g7:sSTREAM:m0", video(VideoSourceType::STREAM, group(7))},
                      ParseCase{"u42:sSCREEN:sCAMERA", video(VideoSourceType::CAMERA, user(42))},
                      ParseCase{"u42:m0", video(VideoSourceType::CAMERA, user(42))},
                      ParseCase{"u42:m-3:sMOVIE:", video(VideoSourceType::MOVIE, user(42), -3)},
                      // A peer's camera token with a movie part is taken as is, without a check report.
                      ParseCase{"u42:sCAMERA:m5", video(VideoSourceType::CAMERA, user(42), 5)}));

INSTANTIATE_TEST_SUITE_P(
    Refused, StreamTokenParse,
    ::testing::Values(ParseCase{"", std::nullopt}, ParseCase{"sCAMERA", std::nullopt},
                      ParseCase{"d3:sCAMERA", std::nullopt}, ParseCase{"u42:scamera", std::nullopt},
                      ParseCase{"u42:sUNKNOWN", std::nullopt}, ParseCase{"u42:s", std::nullopt},
                      ParseCase{"u42:mx", std::nullopt}, ParseCase{"u42:m", std::nullopt},
                      ParseCase{"u42:m1x", std::nullopt}, ParseCase{"u42::sCAMERA", std::nullopt},
                      ParseCase{"u42:x", std::nullopt}, ParseCase{"u42:d200:sCAMERA", std::nullopt},
                      ParseCase{"u42:m99999999999999999999", std::nullopt},
                      ParseCase{"u42:sCAMERA ", std::nullopt}));

TEST(StreamToken, ReadingReversesWriting) {
    for (const auto source : {VideoSourceType::CAMERA, VideoSourceType::SCREEN, VideoSourceType::MOVIE,
                              VideoSourceType::STREAM, VideoSourceType::ANIMOJI}) {
        const bool movie = source == VideoSourceType::MOVIE || source == VideoSourceType::STREAM;
        for (int device = -128; device <= 127; ++device) {
            for (const auto& participant : {user(42, static_cast<std::int8_t>(device)),
                                            group(-9, static_cast<std::int8_t>(device))}) {
                const auto key = video(source, participant, movie ? 15 : 0);
                EXPECT_EQ(parseVideoStreamKeyInternal(toStreamToken(key)), key) << toStreamToken(key);
            }
        }
    }
}

TEST(StreamToken, SourceNames) {
    EXPECT_EQ(videoSourceTypeFromName("CAMERA"), VideoSourceType::CAMERA);
    EXPECT_EQ(videoSourceTypeFromName("SCREEN"), VideoSourceType::SCREEN);
    EXPECT_EQ(videoSourceTypeFromName("MOVIE"), VideoSourceType::MOVIE);
    EXPECT_EQ(videoSourceTypeFromName("STREAM"), VideoSourceType::STREAM);
    EXPECT_EQ(videoSourceTypeFromName("ANIMOJI"), VideoSourceType::ANIMOJI);
    EXPECT_EQ(videoSourceTypeFromName("UNKNOWN"), VideoSourceType::UNKNOWN);
    EXPECT_EQ(videoSourceTypeFromName(""), VideoSourceType::UNKNOWN);
    EXPECT_EQ(videoSourceTypeFromName("Camera"), VideoSourceType::UNKNOWN);
    EXPECT_EQ(toString(static_cast<VideoSourceType>(6)), "");
    EXPECT_EQ(toString(AudioSourceType::MICROPHONE), "MICROPHONE");
}

TEST(MovieKeys, TextsAndDescriptions) {
    struct Case {
        MovieKeyCommon key;
        std::string text;
        std::string description;
    };
    const Case cases[] = {
        {{}, "UNKNOWN", "UNKNOWN"},
        {MovieKeyInternal{15}, "m15", "VIDEO #15"},
        {MovieKeyExternal{"abc"}, "VIDEO \"abc\"", "VIDEO \"abc\""},
        {MovieKeyOrbo{7, OrboUserId(5)}, "5_7", "ORBO_VIDEO #7 by ORBO_USER #5"},
        {MovieKeyOrbo{7, OrboUserId(std::string("bob"))}, "bob_7", "ORBO_VIDEO #7 by ORBO_USER #bob"},
        {MovieKeyOrbo{}, "INVALID_-1", "ORBO_VIDEO #-1 by ORBO_USER #INVALID"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toString(c.key), c.text);
        EXPECT_EQ(fmt::format("{}", c.key), c.text);
        EXPECT_EQ(toDescription(c.key), c.description);
    }
}

TEST(MovieKeys, IdsValidityAndHashes) {
    struct Case {
        MovieKeyCommon key;
        std::optional<std::int64_t> numericId;
        bool hasId;
        bool valid;
    };
    const Case cases[] = {
        {{}, std::nullopt, false, false},
        {MovieKeyInternal{15}, 15, true, true},
        {MovieKeyInternal{0}, 0, false, false},
        {MovieKeyExternal{" 15"}, 15, true, true},
        {MovieKeyExternal{"15a"}, std::nullopt, true, true},
        {MovieKeyExternal{""}, std::nullopt, false, false},
        {MovieKeyOrbo{7, OrboUserId(5)}, 7, true, true},
        {MovieKeyOrbo{7, OrboUserId()}, 7, true, false},
        {MovieKeyOrbo{-1, OrboUserId(5)}, -1, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(getNumericId(c.key), c.numericId) << c.key;
        EXPECT_EQ(hasMovieId(c.key), c.hasId) << c.key;
        EXPECT_EQ(isValid(c.key), c.valid) << c.key;
        EXPECT_EQ(static_cast<bool>(c.key), c.valid) << c.key;
    }
    EXPECT_EQ(hash_value(MovieKeyCommon()), 0u);
    EXPECT_EQ(hash_value(MovieKeyCommon(MovieKeyInternal{15})), 15u);
    EXPECT_EQ(hash_value(MovieKeyCommon(MovieKeyExternal{"abc"})), std::hash<std::string_view>{}("abc"));
    const MovieKeyOrbo orbo{7, OrboUserId(5)};
    EXPECT_EQ(hash_value(MovieKeyCommon(orbo)), orbo.owner.hash() ^ 7u);
}

TEST(MovieKeys, OrbonetReading) {
    const std::pair<std::string, std::optional<std::pair<std::int64_t, std::int64_t>>> cases[] = {
        {"5_7", std::pair{5, 7}},     {"-5_7", std::pair{-5, 7}},  {"5_7abc", std::pair{5, 7}},
        {" 5_ -7", std::pair{5, -7}}, {"5_", std::nullopt},        {"abc", std::nullopt},
        {"5 _7", std::nullopt},       {"", std::nullopt},          {"5", std::nullopt},
        {"_7", std::nullopt},         {"99999999999999999999_1", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        const auto parsed = parseMovieKeyOrbo(text);
        ASSERT_EQ(parsed.has_value(), expected.has_value()) << text;
        if (!parsed) continue;
        EXPECT_EQ(parsed->owner, OrboUserId(expected->first)) << text;
        EXPECT_EQ(parsed->owner.hash(), OrboUserId(expected->first).hash());
        EXPECT_EQ(parsed->videoId, expected->second) << text;
    }
    const auto fallback = toOrboMovieKey(MovieKeyExternal{"nope"});
    EXPECT_EQ(fallback, MovieKeyOrbo{});
    EXPECT_EQ(toDescription(fallback), "ORBO_VIDEO #-1 by ORBO_USER #INVALID");
    EXPECT_EQ(toOrboMovieKey(MovieKeyExternal{"5_7"}), (MovieKeyOrbo{7, OrboUserId(5)}));
}

TEST(VideoStreamKeys, Descriptions) {
    struct Case {
        VideoStreamKeyCommon key;
        bool participantOnly;
        std::string description;
    };
    const Case cases[] = {
        {video(VideoSourceType::CAMERA, user(42, 1)), false, "CAMERA from USER_#42_DEV1"},
        {video(VideoSourceType::CAMERA, user(42)), true, "USER_#42"},
        {video(VideoSourceType::MOVIE, group(7), 15), false, "MOVIE from GROUP_#7 (VIDEO #15)"},
        {video(VideoSourceType::STREAM, group(7), 15), true, "STREAM from GROUP_#7 (VIDEO #15)"},
        {video(VideoSourceType::UNKNOWN, user(42)), false, "UNKNOWN video from USER_#42"},
        {video(VideoSourceType::ANIMOJI, user(42)), true, "USER_#42"},
        {video(VideoSourceType::ANIMOJI, user(42)), false, "ANIMOJI from USER_#42"},
        {video(VideoSourceType::SCREEN, user(42)), true, "SCREEN from USER_#42"},
        {VideoStreamKeyExternal(VideoSourceType::MOVIE, {"ext", ExternalIdType::KALDO, 0}, {"mv"}), false,
         "MOVIE from KALDO \"ext\" (VIDEO \"mv\")"},
        {VideoStreamKeyOrbo(VideoSourceType::STREAM, {OrboUserId(5), 2}, {7, OrboUserId(5)}), false,
         "STREAM from ORBO_USER #5 (2) (ORBO_VIDEO #7 by ORBO_USER #5)"},
    };
    for (const auto& c : cases) {
        const std::string text = std::visit(
            [&](const auto& key) -> std::string {
                if constexpr (std::is_same_v<std::decay_t<decltype(key)>, std::monostate>) {
                    return {};
                } else {
                    return toDescription(key, c.participantOnly);
                }
            },
            c.key.variant());
        EXPECT_EQ(text, c.description);
        if (!c.participantOnly) {
            EXPECT_EQ(toString(c.key), c.description);
        }
    }
    EXPECT_EQ(toString(VideoStreamKeyCommon()), "UNKNOWN");
}

TEST(VideoStreamKeys, OutOfRangeSourceIsReportedAndPrintsNothing) {
    test_support::LogCapture log{spdlog::level::trace};
    EXPECT_EQ(toDescription(video(static_cast<VideoSourceType>(6), user(1)), false), "");
    EXPECT_EQ(toDescription(AudioStreamKeyInternal(user(1), static_cast<AudioSourceType>(3))), "");
    const auto reports = log.texts(spdlog::level::critical);
    ASSERT_THAT(reports, SizeIs(2));
    for (const auto& report : reports) {
        EXPECT_THAT(report, HasSubstr("(false)"));
        EXPECT_THAT(report, HasSubstr("in function 'toDescription'"));
    }
}

TEST(VideoStreamKeys, Validity) {
    struct Case {
        VideoStreamKeyCommon key;
        bool valid;
    };
    const OrboUserId owner(5);
    const Case cases[] = {
        {{}, false},
        {video(VideoSourceType::CAMERA, user(42)), true},
        {video(VideoSourceType::UNKNOWN, user(42)), false},
        {video(VideoSourceType::CAMERA, ParticipantKeyInternal{0, ParticipantType::UNKNOWN, 3}), false},
        {video(VideoSourceType::MOVIE, user(42), 0), false},
        {video(VideoSourceType::MOVIE, user(42), 15), true},
        {video(VideoSourceType::STREAM, user(0), 15), true},
        {VideoStreamKeyExternal(VideoSourceType::CAMERA, {"e", ExternalIdType::ORBO, 0}), true},
        {VideoStreamKeyExternal(VideoSourceType::CAMERA, {"e", ExternalIdType::UNKNOWN, 0}), false},
        {VideoStreamKeyExternal(VideoSourceType::MOVIE, {"e", ExternalIdType::ORBO, 0}, {""}), false},
        {VideoStreamKeyExternal(VideoSourceType::MOVIE, {"e", ExternalIdType::ORBO, 0}, {"m"}), true},
        {VideoStreamKeyOrbo(VideoSourceType::SCREEN, {owner, 0}), true},
        {VideoStreamKeyOrbo(VideoSourceType::SCREEN, {OrboUserId(), 0}), false},
        {VideoStreamKeyOrbo(VideoSourceType::MOVIE, {owner, 0}, {-1, owner}), false},
        {VideoStreamKeyOrbo(VideoSourceType::MOVIE, {owner, 0}, {3, OrboUserId()}), false},
        {VideoStreamKeyOrbo(VideoSourceType::MOVIE, {owner, 0}, {3, owner}), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isValid(c.key), c.valid) << c.key;
        EXPECT_EQ(static_cast<bool>(c.key), c.valid) << c.key;
    }
}

TEST(VideoStreamKeys, Accessors) {
    const VideoStreamKeyCommon empty;
    EXPECT_EQ(getSourceType(empty), VideoSourceType::UNKNOWN);
    EXPECT_EQ(getParticipantKey(empty), ParticipantKeyCommon());
    EXPECT_EQ(getMovieKey(empty), MovieKeyCommon());
    EXPECT_FALSE(isAnimoji(empty));

    const VideoStreamKeyCommon camera = video(VideoSourceType::CAMERA, user(42, 1));
    EXPECT_EQ(getParticipantKey(camera), ParticipantKeyCommon(user(42, 1)));
    // The movie key keeps its kind even when it is none.
    EXPECT_TRUE(getMovieKey(camera).isInternal());
    EXPECT_FALSE(getMovieKey(camera));
    EXPECT_TRUE(isAnimoji(video(VideoSourceType::ANIMOJI, user(1))));

    const VideoStreamKeyCommon external =
        VideoStreamKeyExternal(VideoSourceType::MOVIE, {"e", ExternalIdType::ORBO, 0}, {"mv"});
    EXPECT_TRUE(getParticipantKey(external).isExternal());
    EXPECT_EQ(getMovieKey(external), MovieKeyCommon(MovieKeyExternal{"mv"}));
}

TEST(VideoStreamKeys, Hashes) {
    EXPECT_EQ(hash_value(VideoStreamKeyCommon()), 0u);
    const auto internal = video(VideoSourceType::MOVIE, user(42, 3), 15);
    EXPECT_EQ(hash_value(VideoStreamKeyCommon(internal)), 42u ^ (2u << 28) ^ (3u << 20) ^ 15u ^ (3u << 16));

    const VideoStreamKeyExternal external(VideoSourceType::MOVIE, {"e", ExternalIdType::ANONYM, -1}, {"mv"});
    const std::hash<std::string_view> h;
    EXPECT_EQ(hash_value(external), h("e") ^ (2ull << 28) ^ (~0ull << 20) ^ (3u << 16) ^ h("mv"));

    const VideoStreamKeyOrbo orbo(VideoSourceType::STREAM, {OrboUserId(5), 2}, {7, OrboUserId(9)});
    EXPECT_EQ(hash_value(orbo), (2u << 20) ^ OrboUserId(5).hash() ^ 7u ^ (4u << 16) ^ OrboUserId(9).hash());

    std::unordered_map<VideoStreamKeyCommon, int> sinks;
    sinks[video(VideoSourceType::CAMERA, user(1))] = 1;
    sinks[video(VideoSourceType::SCREEN, user(1))] = 2;
    sinks[video(VideoSourceType::CAMERA, user(1, 1))] = 3;
    EXPECT_THAT(sinks, SizeIs(3));
    EXPECT_EQ(sinks.at(video(VideoSourceType::SCREEN, user(1))), 2);
}

TEST(VideoStreamKeys, ConvertsExternalToOrbonet) {
    const VideoStreamKeyExternal external(VideoSourceType::MOVIE, {"123", ExternalIdType::ORBO, 2}, {"5_7"});
    const auto orbo = toOrboVideoStreamKey(external);
    EXPECT_EQ(orbo.source, VideoSourceType::MOVIE);
    EXPECT_EQ(orbo.participantKey, (ParticipantKeyOrbo{OrboUserId(123), 2}));
    EXPECT_EQ(orbo.movieKey, (MovieKeyOrbo{7, OrboUserId(5)}));
}

TEST(VideoStreamKeys, BuildChecksAreReportedAndRepaired) {
    test_support::LogCapture log{spdlog::level::trace};

    // A camera with a movie is reported but kept.
    const VideoStreamKeyInternal camera(VideoSourceType::CAMERA, user(1), MovieKeyInternal{5});
    EXPECT_EQ(camera.movieKey.id, 5);
    auto reports = log.texts(spdlog::level::critical);
    ASSERT_THAT(reports, SizeIs(1));
    EXPECT_THAT(reports[0], HasSubstr("(!(isCamera() || isScreencast()) || !this->movieKey)"));
    EXPECT_THAT(reports[0], HasSubstr("in function 'VideoStreamKeyInternal'"));
    log.clear();

    // A movie key of another kind is replaced by the none value.
    const VideoStreamKeyCommon mixed(VideoSourceType::MOVIE, user(1), MovieKeyCommon(MovieKeyExternal{"mv"}));
    EXPECT_EQ(mixed, VideoStreamKeyCommon(video(VideoSourceType::MOVIE, user(1), 0)));
    reports = log.texts(spdlog::level::critical);
    ASSERT_THAT(reports, SizeIs(1));
    EXPECT_THAT(reports[0], HasSubstr("(!movieKey || movieKey.isInternal())"));
    EXPECT_THAT(reports[0], HasSubstr("in function 'VideoStreamKeyCommon'"));
    log.clear();

    const VideoStreamKeyCommon orboMixed(VideoSourceType::MOVIE, ParticipantKeyOrbo{OrboUserId(1), 0},
                                         MovieKeyCommon(MovieKeyInternal{4}));
    EXPECT_EQ(orboMixed.orbo().movieKey, MovieKeyOrbo{});
    reports = log.texts(spdlog::level::critical);
    ASSERT_THAT(reports, SizeIs(1));
    EXPECT_THAT(reports[0], HasSubstr("(!movieKey || movieKey.isOrbo())"));
    log.clear();

    // Matching kinds build without a report.
    const VideoStreamKeyCommon fine(VideoSourceType::MOVIE, ParticipantKeyExternal{"e", ExternalIdType::ORBO, 0},
                                    MovieKeyCommon(MovieKeyExternal{"mv"}));
    EXPECT_EQ(fine.external().movieKey.id, "mv");
    EXPECT_THAT(log.texts(spdlog::level::critical), IsEmpty());
}

TEST(VideoStreamKeys, FactoryChecksTheRequestedKind) {
    test_support::LogCapture log{spdlog::level::trace};
    const auto good = getVideoStreamKey(VideoStreamKeyKind::Internal, user(1), VideoSourceType::MOVIE,
                                        MovieKeyInternal{9});
    EXPECT_EQ(good, VideoStreamKeyCommon(video(VideoSourceType::MOVIE, user(1), 9)));
    EXPECT_EQ(getVideoStreamKey(VideoStreamKeyKind::Orbo, ParticipantKeyOrbo{OrboUserId(3), 0}, VideoSourceType::CAMERA),
              VideoStreamKeyCommon(VideoStreamKeyOrbo(VideoSourceType::CAMERA, {OrboUserId(3), 0})));
    EXPECT_THAT(log.texts(spdlog::level::critical), IsEmpty());

    const auto repaired = getVideoStreamKey(VideoStreamKeyKind::External, user(1), VideoSourceType::MOVIE,
                                            MovieKeyExternal{"mv"});
    ASSERT_TRUE(repaired.isExternal());
    EXPECT_EQ(repaired.external().participantKey, ParticipantKeyExternal{});
    EXPECT_EQ(repaired.external().movieKey.id, "mv");
    const auto reports = log.texts(spdlog::level::critical);
    ASSERT_THAT(reports, SizeIs(1));
    EXPECT_THAT(reports[0],
                HasSubstr("(participantKey.isExternal() && (!movieKey || movieKey.isExternal()))"));
    EXPECT_THAT(reports[0], HasSubstr("in function 'getVideoStreamKey'"));
}

TEST(AudioStreamKeys, DescriptionsAndNullParticipantCheck) {
    test_support::LogCapture log{spdlog::level::trace};
    EXPECT_EQ(toDescription(AudioStreamKeyInternal(user(42), AudioSourceType::MIX)), "audio MIX for USER_#42");
    EXPECT_EQ(toDescription(AudioStreamKeyInternal(user(42), AudioSourceType::MICROPHONE)),
              "MICROPHONE from USER_#42");
    EXPECT_EQ(toDescription(AudioStreamKeyInternal(user(42), AudioSourceType::UNKNOWN)),
              "UNKNOWN audio from USER_#42");
    EXPECT_EQ(toDescription(AudioStreamKeyCommon(ParticipantKeyCommon(user(42, 1)), AudioSourceType::MIX)),
              "audio MIX for USER_#42_DEV1");
    EXPECT_THAT(log.texts(spdlog::level::critical), IsEmpty());

    const AudioStreamKeyInternal nullInternal(ParticipantKeyInternal{}, AudioSourceType::MIX);
    const AudioStreamKeyCommon nullCommon(ParticipantKeyCommon(), AudioSourceType::MIX);
    EXPECT_EQ(nullCommon.source, AudioSourceType::MIX);
    const auto reports = log.texts(spdlog::level::critical);
    ASSERT_THAT(reports, SizeIs(2));
    EXPECT_THAT(reports[0], HasSubstr("\"participantKey must never be null, even in case of audio mix\""));
    EXPECT_THAT(reports[0], HasSubstr("in function 'AudioStreamKeyInternal'"));
    EXPECT_THAT(reports[1], HasSubstr("in function 'AudioStreamKeyCommon'"));

    EXPECT_NE(hash_value(AudioStreamKeyInternal(user(1), AudioSourceType::MIX)),
              hash_value(AudioStreamKeyInternal(user(1), AudioSourceType::MICROPHONE)));
}

}  // namespace
}  // namespace vadiz
