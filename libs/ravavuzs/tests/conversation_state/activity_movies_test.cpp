// Shared movies: share notifications, share infos from participant records,
// playback updates from the media server's binary messages, and removal.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "activity_fixture.h"

namespace vadiz {
namespace {

using test::ActivityFixture;

class ActivityMoviesTest : public ActivityFixture {
protected:
    ActivityMoviesTest() {
        addParticipant(2);
        events.clear();
    }

    static VideoStreamKeyInternal movieKey(std::int64_t owner, std::int64_t movieId,
                                           VideoSourceType kind = VideoSourceType::MOVIE) {
        return VideoStreamKeyInternal(kind, user(owner), MovieKeyInternal{movieId});
    }

    static signaling::MovieShareInfo shareInfo(std::int64_t movieId, std::string initiator,
                                               std::optional<std::string> externalMovieId = std::nullopt) {
        signaling::MovieShareInfo info;
        info.movieId = movieId;
        info.initiatorId = std::move(initiator);
        info.title = "Film " + std::to_string(movieId);
        info.source = signaling::MovieSource::MOVIE;
        info.externalMovieId = std::move(externalMovieId);
        return info;
    }

    static transport::MovieUpdate playback(std::int32_t compactId) {
        transport::MovieUpdate update;
        update.compactId = compactId;
        return update;
    }

    void sendPlayback(std::vector<transport::MovieUpdate> updates) {
        transport::MovieUpdateNotification message;
        message.type = transport::MovieUpdateNotification::kTypeId;
        message.movies = std::move(updates);
        model.update(message);
    }

    std::int64_t byExternalId(const std::string& text) const {
        return model.toInternalKey(MovieKeyCommon(MovieKeyExternal{text}));
    }
    std::int64_t byOwnerVideoId(const std::string& text) const {
        return model.toInternalKey(MovieKeyCommon(toOrboMovieKey(MovieKeyExternal{text})));
    }
};

TEST_F(ActivityMoviesTest, StartRepeatAndStopScenario) {
    feeder.feedFile(test::scenarioDir() / "activity_movies.jsonl");

    // A movie started twice (the second logged and dropped), a stream in a
    // room, a start from an unknown sharer and one with an unknown source,
    // then the movie stopped twice and the stream stopped.
    EXPECT_EQ(events.names(),
              (std::vector<std::string>{"MovieInfoUpdated", "ParticipantUpdated", "MovieInfoUpdated",
                                        "ParticipantUpdated", "ParticipantUpdated", "MovieStopped",
                                        "ParticipantUpdated", "MovieStopped"}));
    const auto& info = events.at<events::MovieInfoUpdated>(0);
    EXPECT_EQ(info.info.title, "Holiday");
    EXPECT_EQ(info.info.source, 2);
    EXPECT_EQ(info.info.duration, 600);
    ASSERT_TRUE(info.info.thumbnails);
    EXPECT_EQ(info.info.thumbnails->at(0).url, "https://t/1.jpg");
    EXPECT_EQ(info.roomId, std::nullopt);
    EXPECT_EQ(getVideoStreamKey(VideoStreamKeyKind::Internal, common(2), VideoSourceType::MOVIE,
                                MovieKeyCommon(MovieKeyInternal{77})),
              info.streamKey);
    EXPECT_EQ(events.at<events::MovieInfoUpdated>(2).roomId, 11);

    const auto& state = events.at<events::ParticipantUpdated>(1).state;
    ASSERT_EQ(state.movieKeys.size(), 1u);

    EXPECT_TRUE(loggedError("Trying to add an already existing MOVIE from USER_#2 (VIDEO #77)"));
    EXPECT_TRUE(loggedError("Received 'movie-share-started' notification for an already existing VIDEO #77"));
    EXPECT_TRUE(loggedError("Received 'movie-share-started' notification for non-existing USER_#9"));
    EXPECT_TRUE(loggedError("Received 'movie-share-started' notification with unknown MovieShareSource"));
    EXPECT_TRUE(loggedError("Received 'movie-share-stopped' notification for non-existing VIDEO #77"));
    EXPECT_TRUE(loggedError("Trying to remove a non-existing MOVIE from USER_#2 (VIDEO #77)"));

    // Both movies are gone, and with them the index of the external id.
    EXPECT_TRUE(model.getMovies().empty());
    EXPECT_TRUE(record(2).participant.movieShareInfos->empty());
    EXPECT_EQ(events.at<events::MovieStopped>(7).roomId, 11);
    EXPECT_EQ(byExternalId("5_7"), 0);
    EXPECT_EQ(byOwnerVideoId("5_7"), 0);
}

TEST_F(ActivityMoviesTest, StoppingAShareTheParticipantDoesNotListStillRemovesTheMovie) {
    model.applyMovieShareInfo(shareInfo(66, "u2"), std::nullopt);
    events.clear();
    signaling::MovieShareStopped stopped;
    stopped.movieId = 66;
    stopped.initiatorId = "u2";
    stopped.source = signaling::MovieSource::MOVIE;
    model.update(stopped);

    EXPECT_TRUE(loggedError("Received 'movie-share-stopped' notification for non-existing VIDEO #66"));
    EXPECT_EQ(events.names(), (std::vector<std::string>{"MovieStopped"}));
    EXPECT_TRUE(model.getMovies().empty());
}

TEST_F(ActivityMoviesTest, RefusedShareNotificationsChangeNothing) {
    signaling::MovieShareStarted running;
    running.movieShareInfo = shareInfo(77, "u2");
    model.update(running);
    events.clear();

    const auto stop = [](std::string initiator, signaling::MovieSource source) {
        signaling::MovieShareStopped message;
        message.movieId = 77;
        message.initiatorId = std::move(initiator);
        message.source = source;
        return message;
    };
    auto unparsableStart = running;
    unparsableStart.movieShareInfo.initiatorId = "zz";
    unparsableStart.movieShareInfo.movieId = 78;

    struct Case {
        std::function<void(ConversationState&)> apply;
        std::string error;
    };
    const std::vector<Case> cases{
        {[&](ConversationState& m) { m.update(stop("u9", signaling::MovieSource::MOVIE)); },
         "Received 'movie-share-stopped' notification for non-existing USER_#9"},
        {[&](ConversationState& m) { m.update(stop("zz", signaling::MovieSource::MOVIE)); },
         "Received 'movie-share-stopped' notification with invalid CompositeEntityId: 'zz'"},
        {[&](ConversationState& m) { m.update(stop("u2", signaling::MovieSource::UNKNOWN)); },
         "Received 'movie-share-stopped' notification with unknown MovieShareSource"},
        {[&](ConversationState& m) { m.update(unparsableStart); },
         "Received 'movie-share-started' notification with invalid CompositeEntityId: 'zz'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        const auto errorsBefore = errorCount();
        c.apply(model);
        EXPECT_TRUE(loggedError(c.error));
        EXPECT_EQ(errorCount(), errorsBefore + 1) << "one line and nothing more";
        EXPECT_EQ(events.size(), 0u);
        EXPECT_EQ(model.getMovies().size(), 1u);
        EXPECT_TRUE(model.getMovies().contains(movieKey(2, 77)));
        ASSERT_TRUE(record(2).participant.movieShareInfos);
        EXPECT_EQ(record(2).participant.movieShareInfos->size(), 1u);
    }
}

TEST_F(ActivityMoviesTest, PlaybackBeforeTheShareMakesAPlaceholderThatTheShareFills) {
    mapIds({{toStreamToken(movieKey(2, 77)), 40}});
    auto update = playback(40);
    update.gain = 0.5;
    update.pause = true;
    sendPlayback({update, playback(41)});

    ASSERT_EQ(events.names(), (std::vector<std::string>{"MovieStateUpdated"}));
    const auto& state = events.at<events::MovieStateUpdated>(0);
    EXPECT_EQ(state.state, (MovieState{0.5, 0, true, false})) << "defaults for what was never sent";
    EXPECT_TRUE(logged("warning: Received type 8 binary message for non-existing MOVIE from USER_#2 (VIDEO #77); "
                       "stashing data"));
    EXPECT_TRUE(loggedError("Received type 8 binary message with non-existing compacted ID: 41"));
    ASSERT_TRUE(model.getMovies().at(movieKey(2, 77)).isPlaceholder());

    events.clear();
    signaling::MovieShareStarted started;
    started.movieShareInfo = shareInfo(77, "u2");
    model.update(started);
    EXPECT_EQ(events.names(), (std::vector<std::string>{"MovieInfoUpdated", "ParticipantUpdated"}));
    const auto& movie = model.getMovies().at(movieKey(2, 77));
    EXPECT_FALSE(movie.isPlaceholder());
    EXPECT_FALSE(movie.gain) << "the share resets the stashed playback state";
    EXPECT_FALSE(movie.pause);

    // Absent fields leave the record alone, and an empty update still
    // announces the state.
    events.clear();
    update = playback(40);
    update.offset = 30;
    sendPlayback({update, playback(40)});
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events.at<events::MovieStateUpdated>(1).state, (MovieState{1.0, 30, false, false}));
    EXPECT_TRUE(events.at<events::MovieStateUpdated>(1).streamKey.isInternal());
}

TEST_F(ActivityMoviesTest, AShareInfoFromAParticipantRecordOverwritesAPlaceholder) {
    mapIds({{toStreamToken(movieKey(2, 77)), 40}});
    auto update = playback(40);
    update.gain = 0.25;
    update.mute = true;
    update.offset = 12;
    sendPlayback({update});
    ASSERT_TRUE(model.getMovies().at(movieKey(2, 77)).isPlaceholder());
    events.clear();

    model.applyMovieShareInfo(shareInfo(77, "u2", "2_77"), 4);

    EXPECT_EQ(events.names(), (std::vector<std::string>{"MovieInfoUpdated"}));
    EXPECT_EQ(events.at<events::MovieInfoUpdated>(0).roomId, 4);
    const auto& movie = model.getMovies().at(movieKey(2, 77));
    EXPECT_FALSE(movie.isPlaceholder());
    EXPECT_EQ(movie.title, "Film 77");
    EXPECT_EQ(movie.roomId, 4);
    EXPECT_FALSE(movie.gain || movie.mute || movie.offset || movie.pause) << "the stashed playback state is gone";
    EXPECT_EQ(byExternalId("2_77"), 77);
    EXPECT_EQ(model.getMovies().size(), 1u);
}

TEST_F(ActivityMoviesTest, ShareInfosFromParticipantRecordsNeedNoKnownOwner) {
    model.applyMovieShareInfo(shareInfo(5, "u9", "9_5"), 3);
    ASSERT_EQ(events.names(), (std::vector<std::string>{"MovieInfoUpdated"}));
    EXPECT_EQ(events.at<events::MovieInfoUpdated>(0).roomId, 3);
    EXPECT_FALSE(events.at<events::MovieInfoUpdated>(0).streamKey.isInternal()) << "no known owner: UNKNOWN";
    EXPECT_EQ(model.getMovies().at(movieKey(9, 5)).roomId, 3);

    // A second application overwrites without complaint.
    auto info = shareInfo(5, "u9", "9_5");
    info.title = "Renamed";
    model.applyMovieShareInfo(info, std::nullopt);
    EXPECT_EQ(model.getMovies().at(movieKey(9, 5)).title, "Renamed");
    EXPECT_EQ(model.getMovies().size(), 1u);

    events.clear();
    auto bad = shareInfo(6, "zz");
    model.applyMovieShareInfo(bad, std::nullopt);
    bad = shareInfo(6, "u9");
    bad.source = signaling::MovieSource::UNKNOWN;
    model.applyMovieShareInfo(bad, std::nullopt);
    EXPECT_EQ(events.size(), 0u);
    EXPECT_TRUE(loggedError("Received MovieShareInfo with invalid CompositeEntityId: 'zz'"));
    EXPECT_TRUE(loggedError("Received MovieShareInfo with unknown MovieShareSource"));
}

TEST_F(ActivityMoviesTest, ExternalIdsAreIndexedByTextAndByOwnerAndVideo) {
    model.applyMovieShareInfo(shareInfo(5, "u2", "20_5"), std::nullopt);
    model.applyMovieShareInfo(shareInfo(6, "u2", "not-numbers"), std::nullopt);
    model.applyMovieShareInfo(shareInfo(7, "u2", "20_5"), std::nullopt);

    EXPECT_EQ(byExternalId("20_5"), 5) << "the first movie keeps the id";
    EXPECT_EQ(byOwnerVideoId("20_5"), 5);
    EXPECT_EQ(byExternalId("not-numbers"), 6) << "indexed by its text";
    EXPECT_EQ(byOwnerVideoId("not-numbers"), 6) << "entered under the invalid Orbo key like any other";

    // Stopping the second movie of the shared external id drops the index
    // of the first as well.
    model.removeMovie(movieKey(2, 7));
    EXPECT_EQ(byExternalId("20_5"), 0);
    EXPECT_EQ(byOwnerVideoId("20_5"), 0);
    EXPECT_TRUE(model.getMovies().contains(movieKey(2, 5)));
}

TEST_F(ActivityMoviesTest, MovieKeysOfAParticipantSkipUnknownSources) {
    EXPECT_TRUE(model.getMovieKeys(record(2)).empty());

    signaling::Participant p = record(2).participant;
    auto stream = shareInfo(8, "u2");
    stream.source = signaling::MovieSource::STREAM;
    auto unknown = shareInfo(9, "u2");
    unknown.source = signaling::MovieSource::UNKNOWN;
    p.movieShareInfos = std::vector{shareInfo(7, "u2"), unknown, stream};
    model.storeChangedParticipant(p);

    EXPECT_EQ(model.getMovieKeys(record(2)),
              (std::vector{movieKey(2, 7), movieKey(2, 8, VideoSourceType::STREAM)}));
}

TEST_F(ActivityMoviesTest, MovieEventsCarryTheStreamKeyInTheClientsKeyForm) {
    owner.keyMode = 1;
    addParticipant(3, "ext-3");
    events.clear();
    model.applyMovieShareInfo(shareInfo(5, "u3", "3_5"), std::nullopt);
    model.removeMovie(movieKey(3, 5));

    ASSERT_EQ(events.names(), (std::vector<std::string>{"MovieInfoUpdated", "MovieStopped"}));
    const auto expected = getVideoStreamKey(VideoStreamKeyKind::External,
                                            ParticipantKeyCommon(ParticipantKeyExternal{"ext-3", ExternalIdType::ORBO, 0}),
                                            VideoSourceType::MOVIE, MovieKeyCommon(MovieKeyExternal{"3_5"}));
    EXPECT_EQ(events.at<events::MovieInfoUpdated>(0).streamKey, expected);
    EXPECT_EQ(events.at<events::MovieStopped>(1).streamKey, expected);
}

}  // namespace
}  // namespace vadiz
