// Who speaks, whose media stalled, the current speaker, network scores and
// samples, accepted calls, and the compacted ids through which the media
// server's binary messages name participants.

#include <gtest/gtest.h>

#include <msgpack.hpp>

#include "activity_fixture.h"
#include "vadiz/msgpack_body.h"

namespace vadiz {
namespace {

using test::ActivityFixture;

class ActivitySignalsTest : public ActivityFixture {
protected:
    ActivitySignalsTest() {
        addParticipant(2);
        addParticipant(3);
        addParticipant(4);
        mapIds({{cameraToken(1), 11}, {cameraToken(2), 12}, {cameraToken(3), 13}, {cameraToken(4), 14}});
        events.clear();
    }

    template <class Message>
    static Message binary(std::int32_t typeId) {
        Message message;
        message.type = typeId;
        return message;
    }

    void speaking(std::optional<std::vector<std::int32_t>> ids) {
        auto message = binary<transport::AudioActivity>(transport::AudioActivity::kTypeId);
        message.activeParticipants = std::move(ids);
        model.update(message);
    }

    void stalled(std::optional<std::vector<std::int32_t>> ids) {
        auto message = binary<transport::StalledActivity>(transport::StalledActivity::kTypeId);
        message.stalledParticipants = std::move(ids);
        model.update(message);
    }

    void scores(std::map<std::int32_t, std::int32_t> entries) {
        auto message = binary<transport::NetworkStatus>(transport::NetworkStatus::kTypeId);
        message.compactId2score = std::move(entries);
        model.update(message);
    }

    void localSample(std::int64_t id, float rtt, float loss) {
        model.update(events::ParticipantNetworkStatus{user(id), rtt, loss});
    }
};

TEST_F(ActivitySignalsTest, AudioActivityResolvesCompactedIdsAndSkipsUnknownOnes) {
    speaking(std::vector<std::int32_t>{13, 77, 12});

    EXPECT_EQ(updatedKeys(), (std::vector{common(3), common(2)})) << "newly speaking, in list order";
    EXPECT_EQ(record(2).speaking, 1);
    EXPECT_EQ(record(3).speaking, 1);
    EXPECT_TRUE(loggedError("Received 'AudioActivity' binary message with non-existing compacted ID: 77"));
    EXPECT_EQ(model.speakingParticipants(), (std::unordered_set{user(2), user(3)}));

    events.clear();
    speaking(std::vector<std::int32_t>{13});
    EXPECT_EQ(updatedKeys(), (std::vector{common(2)})) << "only the one that stopped";
    EXPECT_EQ(record(2).speaking, 0);

    events.clear();
    speaking(std::nullopt);
    EXPECT_EQ(updatedKeys(), (std::vector{common(3)}));
    EXPECT_TRUE(model.speakingParticipants().empty());
}

TEST_F(ActivitySignalsTest, SpeakingTwiceInOneListGivesOneUpdate) {
    speaking(std::vector<std::int32_t>{12, 12});
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(model.speakingParticipants().size(), 1u);

    events.clear();
    speaking(std::vector<std::int32_t>{12});
    EXPECT_EQ(events.size(), 0u) << "no change, no event";
}

TEST_F(ActivitySignalsTest, TheLocalParticipantIsNeverMarkedSpeakingOrStalled) {
    speaking(std::vector<std::int32_t>{11});
    stalled(std::vector<std::int32_t>{11});
    EXPECT_EQ(events.size(), 0u);
    EXPECT_EQ(model.getSelfData().speaking, 0);
    EXPECT_EQ(model.getSelfData().networkStatus, ParticipantRecord::GOOD);
    EXPECT_TRUE(model.speakingParticipants().empty());
    EXPECT_TRUE(model.stalledParticipants().empty());
}

TEST_F(ActivitySignalsTest, LeavingTheStalledSetFollowsTheScoreThreshold) {
    // 30 is the threshold: at or under it is bad.
    scores({{12, 30}, {13, 31}});
    localSample(4, 50, 0.01F);
    stalled(std::vector<std::int32_t>{12, 13, 14});
    for (const std::int64_t id : {2, 3, 4}) {
        EXPECT_EQ(record(id).networkStatus, ParticipantRecord::STALLED) << id;
    }

    events.clear();
    stalled(std::nullopt);
    EXPECT_EQ(record(2).networkStatus, ParticipantRecord::BAD);
    EXPECT_EQ(record(3).networkStatus, ParticipantRecord::GOOD);
    EXPECT_EQ(record(4).networkStatus, ParticipantRecord::GOOD) << "direct samples count as good";
    EXPECT_EQ(events.size(), 3u);
    EXPECT_TRUE(model.stalledParticipants().empty());
}

TEST_F(ActivitySignalsTest, NetworkScoresAreClampedAndOnlyChangesAreAnnounced) {
    struct Case {
        std::int32_t sent;
        std::int32_t stored;
    };
    for (const auto [sent, stored] : {Case{150, 100}, Case{-5, 0}, Case{64, 64}}) {
        events.clear();
        scores({{12, sent}});
        EXPECT_EQ(std::get<std::int32_t>(record(2).networkQuality), stored) << sent;
        EXPECT_EQ(events.size(), sent == 150 ? 0u : 1u) << "a fresh record already holds 100";
    }
    events.clear();
    scores({{12, 64}, {99, 10}});
    EXPECT_EQ(events.size(), 0u);
    EXPECT_TRUE(loggedError("Received type 6 binary message with non-existing compacted ID: 99"));
    EXPECT_EQ(record(2).networkStatus, ParticipantRecord::GOOD) << "the status is not recomputed from a score";
}

TEST_F(ActivitySignalsTest, SpeakerChangedNamesTheSpeakerInTheClientsKeyForm) {
    owner.keyMode = 1;
    model.storeChangedParticipant([] {
        signaling::Participant p;
        p.id = 5;
        p.externalId = signaling::ExternalId{"ext-5", ExternalIdType::ORBO};
        return p;
    }());
    mapIds({{cameraToken(5), 15}});
    events.clear();

    auto message = binary<transport::SpeakerChanged>(transport::SpeakerChanged::kTypeId);
    message.speaker = 15;
    model.update(message);
    message.speaker = 11;  // the local participant may be the speaker
    model.update(message);
    message.speaker = 16;
    model.update(message);

    const auto speakers = events.all<events::SpeakerChanged>();
    ASSERT_EQ(speakers.size(), 2u);
    EXPECT_EQ(speakers[0].participant, ParticipantKeyCommon(ParticipantKeyExternal{"ext-5", ExternalIdType::ORBO, 0}));
    EXPECT_TRUE(speakers[1].participant.isExternal());
    EXPECT_TRUE(loggedError("Received 'SpeakerChanged' binary message with non-existing compacted ID: 16"));
}

TEST_F(ActivitySignalsTest, IdMappingsReplaceEarlierIdsAndADataChannelResetForgetsThem) {
    mapIds({{cameraToken(3), 12}, {"not a key", 20}});
    EXPECT_TRUE(loggedError("Received 'IDMappings' binary message with invalid CompositeEntityId: 'not a key'"));
    EXPECT_EQ(model.compactedIds().at(12).participantKey, user(3));

    model.update(events::DataChannelReset{1});
    EXPECT_TRUE(model.compactedIds().empty());
    stalled(std::vector<std::int32_t>{12});
    EXPECT_TRUE(loggedError("Received 'StalledActivity' binary message with non-existing compacted ID: 12"));
    EXPECT_EQ(events.size(), 0u);
}

TEST_F(ActivitySignalsTest, ACompactedIdOfAParticipantThatLeftIsLoggedAndSkipped) {
    mapIds({{cameraToken(9), 19}});
    speaking(std::vector<std::int32_t>{19, 12});
    EXPECT_TRUE(loggedError("Received 'AudioActivity' binary message for non-existing USER_#9"));
    EXPECT_EQ(model.speakingParticipants(), (std::unordered_set{user(2)}));
}

TEST_F(ActivitySignalsTest, LocalSamplesWithinTheToleranceChangeNothingButStillScore) {
    localSample(2, 100.0F, 0.02F);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(logged("debug: Network score for DIRECT topology: 100, rtt: 100, loss: 0.019999999552965164"));

    events.clear();
    log.lines();
    localSample(2, 100.0005F, 0.02F);
    EXPECT_EQ(events.size(), 0u);
    const auto lines = log.lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.rfind("debug: Network score for DIRECT topology", 0) == 0;
                            }),
              2)
        << "the direct score is recomputed after every sample";

    const auto& samples = std::get<ParticipantRecord::DirectSamples>(record(2).networkQuality);
    EXPECT_FLOAT_EQ(samples.localRtt, 100.0F);
    EXPECT_EQ(std::get<std::int32_t>(model.getSelfData().networkQuality), 100);
}

TEST_F(ActivitySignalsTest, ASampleForAnUnknownParticipantIsLogged) {
    localSample(9, 1, 0);
    EXPECT_TRUE(loggedError("Received vadiz::events::ParticipantNetworkStatus for non-existing USER_#9"));
    EXPECT_EQ(events.size(), 0u);
}

// The bytes of the data channel, read by the real message readers and applied
// the way the binary message handlers do.
TEST_F(ActivitySignalsTest, BinaryMessagesFromTheWire) {
    model.update(events::DataChannelReset{1});
    const auto apply = [this](const std::function<void(msgpack::packer<msgpack::sbuffer>&)>& write) {
        msgpack::sbuffer buffer;
        msgpack::packer<msgpack::sbuffer> packer(buffer);
        write(packer);
        std::vector<std::uint8_t> bytes(buffer.data(), buffer.data() + buffer.size());
        const auto message = transport::MessageDeserializerDispatcher::instance().fromMsgPack(MsgPackBody(bytes));
        ASSERT_TRUE(message);
        if (const auto* m = dynamic_cast<const transport::IDMappings*>(message.get())) model.update(*m);
        if (const auto* m = dynamic_cast<const transport::AudioActivity*>(message.get())) model.update(*m);
        if (const auto* m = dynamic_cast<const transport::SpeakerChanged*>(message.get())) model.update(*m);
        if (const auto* m = dynamic_cast<const transport::NetworkStatus*>(message.get())) model.update(*m);
    };

    apply([](auto& p) {
        p.pack(1);
        p.pack(std::map<std::string, int>{{cameraToken(3), 30}, {cameraToken(4), 40}});
    });
    apply([](auto& p) {
        p.pack(2);
        p.pack(std::vector<int>{40, 30});
    });
    apply([](auto& p) {
        p.pack(3);
        p.pack(30);
    });
    apply([](auto& p) {
        p.pack(6);
        p.pack(std::map<int, int>{{40, 12}});
    });

    EXPECT_EQ(model.speakingParticipants(), (std::unordered_set{user(3), user(4)}));
    EXPECT_EQ(events.all<events::SpeakerChanged>().at(0).participant, common(3));
    EXPECT_EQ(std::get<std::int32_t>(record(4).networkQuality), 12);
    EXPECT_EQ(events.names(), (std::vector<std::string>{"ParticipantUpdated", "ParticipantUpdated", "SpeakerChanged",
                                                        "ParticipantUpdated"}));
}

// The signaling forms of the same inputs, as the server sends them.
TEST_F(ActivitySignalsTest, SignalingScenario) {
    feeder.feedFile(test::scenarioDir() / "activity_signaling.jsonl");

    EXPECT_EQ(model.speakingParticipants(), (std::unordered_set{user(3)}));
    EXPECT_EQ(model.stalledParticipants(), (std::unordered_set{user(4)}));
    EXPECT_EQ(record(4).networkStatus, ParticipantRecord::STALLED);
    EXPECT_EQ(record(2).networkStatus, ParticipantRecord::GOOD) << "left the stalled set with score 100";

    const auto speakers = events.all<events::SpeakerChanged>();
    ASSERT_EQ(speakers.size(), 1u);
    EXPECT_EQ(speakers[0].participant, common(3));
    EXPECT_TRUE(loggedError("Received 'speaker-changed' notification for non-existing USER_#9"));
    EXPECT_TRUE(loggedError("Received 'audio-activity' notification with invalid CompositeEntityId: 'x?'"));

    // accepted-call twice: state and settings replaced, announced both times.
    EXPECT_EQ(record(2).participant.state, signaling::ParticipantCallState::ACCEPTED);
    EXPECT_EQ(record(2).participant.mediaSettings.isVideoEnabled, true);
    EXPECT_FALSE(record(2).participant.mediaSettings.isAudioEnabled.has_value()) << "replaced as a whole";
    EXPECT_TRUE(loggedError("Received 'accepted-call' notification for non-existing USER_#8_DEV2"));

    // custom-data keeps the local pair and takes the remote one; without
    // "sdk" nothing happens.
    const auto& samples = std::get<ParticipantRecord::DirectSamples>(record(3).networkQuality);
    EXPECT_FLOAT_EQ(samples.remoteRtt, 250.0F);
    EXPECT_FLOAT_EQ(samples.remoteLoss, 0.25F);
    EXPECT_EQ(std::get<std::int32_t>(record(4).networkQuality), 100);

    EXPECT_EQ(events.names(),
              (std::vector<std::string>{
                  "ParticipantUpdated",  // u2 speaking
                  "ParticipantUpdated",  // u3 speaking
                  "ParticipantUpdated",  // u2 stopped
                  "ParticipantUpdated",  // u2 stalled
                  "ParticipantUpdated",  // u4 stalled
                  "ParticipantUpdated",  // u2 good again
                  "SpeakerChanged",
                  "ParticipantUpdated",  // accepted-call
                  "ParticipantUpdated",  // accepted-call again, unchanged
                  "ParticipantUpdated",  // custom-data for u3
              }));
}

}  // namespace
}  // namespace vadiz
