// Every error wire name reads into its class; the generic Error takes the rest.

#include "vadiz/signaling/errors.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <typeindex>

#include "vadiz/meta/compact_json.h"
#include "vadiz/signaling/message_deserializer_registry.h"
#include "vadiz/signaling/message_dispatcher.h"

namespace vadiz::signaling {
namespace {

std::shared_ptr<Message> receive(const std::string& text) {
  meta::JsonTextReader reader(text);
  return MessageDispatcher::deserialize(MessageDeserializerRegistry::instance(), reader.archive());
}

struct ErrorCase {
  std::string wireName;
  std::type_index type;
};

TEST(ErrorsTest, EachWireNameReadsIntoItsClass) {
  for (const ErrorCase& c : {
           ErrorCase{"invalid-request", typeid(InvalidRequest)},
           ErrorCase{"invalid-token", typeid(InvalidToken)},
           ErrorCase{"conversation-not-found", typeid(ConversationNotFound)},
           ErrorCase{"conversation-ended", typeid(ConversationEnded)},
           ErrorCase{"participant-not-found", typeid(ParticipantNotFound)},
           ErrorCase{"illegal-conversation-state", typeid(IllegalConversationState)},
           ErrorCase{"illegal-participant-state", typeid(IllegalParticipantState)},
           ErrorCase{"no-call", typeid(NoCall)},
           ErrorCase{"call-unfeasible", typeid(CallUnfeasible)},
           ErrorCase{"participants-limit-reached", typeid(ParticipantsLimitReached)},
           ErrorCase{"feature-is-disabled", typeid(FeatureIsDisabled)},
           ErrorCase{"internal-error", typeid(InternalError)},
           ErrorCase{"service-unavailable", typeid(ServiceUnavailable)},
           ErrorCase{"conversation-recording", typeid(ConversationRecording)},
           ErrorCase{"gen.obsoleteClient", typeid(ObsoleteClient)},
           ErrorCase{"not-a-known-error", typeid(Error)},
       }) {
    const auto message =
        receive(R"({"type":"error","error":")" + c.wireName + R"(","sequence":17,"message":"why","stamp":4})");
    ASSERT_NE(message, nullptr) << c.wireName;
    EXPECT_EQ(std::type_index(typeid(*message)), c.type) << c.wireName;
    const auto& error = static_cast<const Error&>(*message);
    EXPECT_EQ(error.type, "error");
    EXPECT_EQ(error.error, c.wireName);
    EXPECT_EQ(error.sequence, 17);
    EXPECT_EQ(error.message, "why");
    EXPECT_EQ(error.stamp, 4);
  }
}

TEST(ErrorsTest, DisplayNamesNameTheWireNameAndCategory) {
  const auto& registry = MessageDeserializerRegistry::instance();
  EXPECT_EQ(registry.find(MessageCategory::Error, "invalid-request")->name(), "'invalid-request' error");
  EXPECT_EQ(registry.find(MessageCategory::Error, "gen.obsoleteClient")->name(), "'gen.obsoleteClient' error");
  EXPECT_EQ(registry.find(MessageCategory::Error, "GEN.OBSOLETECLIENT")->name(), "generic error");
}

TEST(ErrorsTest, ObsoleteClientCarriesTheExplanationWhenItIsText) {
  const auto withText = receive(R"({"type":"error","error":"gen.obsoleteClient","explanationHtml":"<b>update</b>"})");
  ASSERT_NE(dynamic_cast<const ObsoleteClient*>(withText.get()), nullptr);
  EXPECT_EQ(static_cast<const ObsoleteClient&>(*withText).explanationHtml, "<b>update</b>");
  EXPECT_EQ(static_cast<const ObsoleteClient&>(*withText).sequence, std::nullopt);

  for (const char* value : {"5", "null", "[\"x\"]", "{}"}) {
    const auto other =
        receive(std::string(R"({"type":"error","error":"gen.obsoleteClient","explanationHtml":)") + value + "}");
    ASSERT_NE(dynamic_cast<const ObsoleteClient*>(other.get()), nullptr) << value;
    EXPECT_EQ(static_cast<const ObsoleteClient&>(*other).explanationHtml, std::nullopt) << value;
  }
}

TEST(ErrorsTest, EnvelopeOptionalsOfTheWrongTypeStayEmpty) {
  const auto message = receive(R"({"type":"error","error":"no-call","stamp":"1","sequence":"3","message":false})");
  ASSERT_NE(dynamic_cast<const NoCall*>(message.get()), nullptr);
  const auto& error = static_cast<const NoCall&>(*message);
  EXPECT_EQ(error.stamp, std::nullopt);
  EXPECT_EQ(error.sequence, std::nullopt);
  EXPECT_EQ(error.message, std::nullopt);
}

TEST(ErrorsTest, ErrorWithoutAWireNameIsDropped) {
  EXPECT_EQ(receive(R"({"type":"error","sequence":3})"), nullptr);
  EXPECT_EQ(receive(R"({"type":"error","error":["no-call"],"sequence":3})"), nullptr);
}

}  // namespace
}  // namespace vadiz::signaling
