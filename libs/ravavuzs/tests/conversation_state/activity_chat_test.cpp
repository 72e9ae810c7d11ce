// Chat messages (with the sender fetched from the server when the model does
// not know it), animated-avatar changes and decorative id changes.

#include <gtest/gtest.h>

#include "activity_fixture.h"

namespace vadiz {
namespace {

using test::ActivityFixture;

class ActivityChatTest : public ActivityFixture {
protected:
    ActivityChatTest() {
        addParticipant(2, "ext-2");
        events.clear();
    }

    static std::string chat(std::int64_t id, const std::string& message, const std::string& extra = "") {
        return R"({"type":"notification","notification":"chat-message","participantId":)" + std::to_string(id) +
               R"(,"participantType":"USER",)" + extra + R"("direct":true,"message":)" + message + "}";
    }

    static signaling::Participant fetched(std::int64_t id, std::optional<std::string> externalId) {
        signaling::Participant p;
        p.id = id;
        p.idType = signaling::ParticipantType::USER;
        p.deviceIdx = 3;
        if (externalId) {
            p.externalId = signaling::ExternalId{*externalId, ExternalIdType::ORBO};
        }
        return p;
    }

    void answer(std::size_t request, std::vector<signaling::Participant> participants) {
        signaling::GetParticipantsResponse response;
        response.participants = std::move(participants);
        owner.participantsRequests.at(request).second.onResponse(response);
    }
};

TEST_F(ActivityChatTest, RefusedMessagesLogOneLineEach) {
    feeder.feed(chat(0, "null"));
    EXPECT_EQ(errorCount(), 1u);
    EXPECT_TRUE(loggedError("On incoming chat message: invalid participant ID"));

    feeder.feed(chat(2, "17"));
    feeder.feed(chat(2, R"({"text":"hi"})"));
    EXPECT_EQ(errorCount(), 3u);
    EXPECT_TRUE(loggedError("On incoming chat message: empty text"));
    EXPECT_EQ(events.size(), 0u);
    EXPECT_TRUE(owner.participantsRequests.empty());
}

TEST_F(ActivityChatTest, AMessageFromAKnownSenderIsRaisedAtOnce) {
    owner.keyMode = 1;
    feeder.feed(chat(2, R"("")"));
    feeder.feed(chat(2, R"("hello")"));

    const auto messages = events.all<events::ChatMessage>();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, "") << "an empty text is still a message";
    EXPECT_EQ(messages[1].text, "hello");
    EXPECT_TRUE(messages[1].direct);
    EXPECT_EQ(messages[1].sender, ParticipantKeyCommon(ParticipantKeyExternal{"ext-2", ExternalIdType::ORBO, 0}));
    EXPECT_TRUE(owner.participantsRequests.empty());
}

TEST_F(ActivityChatTest, AnUnknownSenderIsFetchedThenStored) {
    feeder.feed(chat(42, R"("first")", R"("deviceIdx":3,)"));
    EXPECT_TRUE(loggedError("Received chat-message for non-existing USER_#42_DEV3"));
    EXPECT_EQ(events.size(), 0u) << "nothing until the answer";
    ASSERT_EQ(owner.participantsRequests.size(), 1u);
    const auto& [command, callbacks] = owner.participantsRequests[0];
    EXPECT_EQ(command.participantIds, (std::vector<std::string>{"u42:d3"}));
    EXPECT_FALSE(command.externalIds);
    EXPECT_FALSE(callbacks.onSent);
    EXPECT_FALSE(callbacks.onError);

    // A second message before the answer asks again.
    feeder.feed(chat(42, R"("second")", R"("deviceIdx":3,)"));
    ASSERT_EQ(owner.participantsRequests.size(), 2u);

    answer(0, {fetched(42, "ext-42"), fetched(43, "ext-43")});
    EXPECT_TRUE(loggedError("On incoming chat message: could not get participant; expected exactly 1"));
    answer(0, {fetched(42, std::nullopt)});
    answer(0, {fetched(42, "")});
    EXPECT_EQ(errorCount(), 5u) << "two unknown-sender lines and three refused answers";
    EXPECT_TRUE(loggedError("On incoming chat message: invalid participant external ID"));
    EXPECT_EQ(events.size(), 0u);
    EXPECT_FALSE(model.getParticipantMap().contains(user(42, 3)));

    answer(1, {fetched(42, "ext-42")});
    ASSERT_EQ(events.names(), (std::vector<std::string>{"ChatMessage"})) << "stored without ParticipantUpdated";
    EXPECT_EQ(events.at<events::ChatMessage>(0).text, "second");
    EXPECT_EQ(events.at<events::ChatMessage>(0).sender, ParticipantKeyCommon(user(42, 3)));
    ASSERT_TRUE(model.getParticipantMap().contains(user(42, 3)));
    EXPECT_EQ(model.toInternalKey(ParticipantKeyCommon(ParticipantKeyExternal{"ext-42", ExternalIdType::ORBO, 3})),
              user(42, 3));

    events.clear();
    feeder.feed(chat(42, R"("third")", R"("deviceIdx":3,)"));
    EXPECT_EQ(events.names(), (std::vector<std::string>{"ChatMessage"}));
    EXPECT_EQ(owner.participantsRequests.size(), 2u) << "now a known sender";
}

TEST_F(ActivityChatTest, AnimojiAndDecorativeIdScenario) {
    feeder.feedFile(test::scenarioDir() / "activity_chat.jsonl");

    EXPECT_EQ(events.names(), (std::vector<std::string>{"ParticipantAnimojiUpdated", "ParticipantAnimojiUpdated",
                                                        "ParticipantUpdated", "ParticipantUpdated"}));
    EXPECT_EQ(events.at<events::ParticipantAnimojiUpdated>(0).participant, common(2));
    EXPECT_EQ(events.at<events::ParticipantAnimojiUpdated>(1).participant, common(1)) << "the local participant";
    EXPECT_TRUE(loggedError("Received 'participant-animoji-changed' notification for non-existing USER_#9"));
    EXPECT_TRUE(loggedError("Received 'participant-animoji-changed' notification with invalid CompositeEntityId: "
                            "'#bad'"));
    EXPECT_TRUE(loggedError("Received decorative-participant-id-changed for non-existing USER_#9"));

    // Set with an external decorative id, then without one: cleared, and
    // still announced.
    const auto& withExternal = events.at<events::ParticipantUpdated>(2).state;
    EXPECT_EQ(withExternal.decorativeKey, common(7));
    const auto& participant = record(2).participant;
    EXPECT_EQ(participant.decorativeUserId, "u8");
    EXPECT_FALSE(participant.decorativeExternalUserId);
    EXPECT_FALSE(events.at<events::ParticipantUpdated>(3).state.decorativeKey)
        << "no decorative key without both ids";
}

}  // namespace
}  // namespace vadiz
