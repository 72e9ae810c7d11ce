// The envelope every message shares, read through the category classes.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>

#include "vadiz/meta/compact_json.h"
#include "vadiz/signaling/errors.h"
#include "vadiz/signaling/message.h"
#include "vadiz/signaling/message_deserializer_registry.h"
#include "vadiz/signaling/message_dispatcher.h"
#include "vadiz/signaling/notifications.h"
#include "vadiz/signaling/responses.h"

namespace vadiz::signaling {
namespace {

template <class T>
T readAs(const std::string& text) {
  meta::JsonTextReader reader(text);
  T message;
  loadJson(reader.archive(), message);
  return message;
}

TEST(MessageEnvelopeTest, CategoryTextIsExact) {
  EXPECT_EQ(messageCategoryFromText("notification"), MessageCategory::Notification);
  EXPECT_EQ(messageCategoryFromText("response"), MessageCategory::Response);
  EXPECT_EQ(messageCategoryFromText("error"), MessageCategory::Error);
  for (const char* other : {"Response", "ERROR", "command", "", "response "}) {
    EXPECT_EQ(messageCategoryFromText(other), MessageCategory::Unsupported) << other;
  }
}

TEST(MessageEnvelopeTest, ReadsEachCategoryInAnyKeyOrder) {
  const auto n = readAs<Notification>(R"({"notification":"connection","extra":[1],"stamp":12,"type":"notification"})");
  EXPECT_EQ(n.type, "notification");
  EXPECT_EQ(n.notification, "connection");
  EXPECT_EQ(n.stamp, 12);

  const auto r = readAs<Response>(R"({"sequence":7,"response":"accept-call","type":"response"})");
  EXPECT_EQ(r.response, "accept-call");
  EXPECT_EQ(r.sequence, 7);
  EXPECT_EQ(r.stamp, std::nullopt);

  const auto e = readAs<Error>(R"({"message":"no such call","error":"no-call","type":"error","sequence":-1})");
  EXPECT_EQ(e.error, "no-call");
  EXPECT_EQ(e.message, "no such call");
  EXPECT_EQ(e.sequence, -1);
}

TEST(MessageEnvelopeTest, UnreadableOptionalKeysStayEmpty) {
  const auto e = readAs<Error>(R"({"type":"error","error":"x","stamp":"5","sequence":1.5,"message":7})");
  EXPECT_EQ(e.stamp, std::nullopt);
  EXPECT_EQ(e.sequence, std::nullopt);
  EXPECT_EQ(e.message, std::nullopt);
  const auto r = readAs<Response>(R"({"type":"response","response":"x","sequence":18446744073709551615})");
  EXPECT_EQ(r.sequence, std::nullopt);
}

TEST(MessageEnvelopeTest, RequiredKeysFailWithTheLibraryText) {
  struct Case {
    std::string text;
    std::string message;
  };
  for (const Case& c : {
           Case{R"({"notification":"x"})", "JSON Parsing failed - provided NVP (type) not found"},
           Case{R"({"type":1,"notification":"x"})", "rapidjson internal assertion failure: IsString()"},
           Case{R"({"type":"notification"})", "JSON Parsing failed - provided NVP (notification) not found"},
           Case{R"({"type":"notification","response":"x"})",
                "JSON Parsing failed - provided NVP (notification) not found"},
           Case{R"({"type":"notification","notification":null})", "rapidjson internal assertion failure: IsString()"},
       }) {
    try {
      readAs<Notification>(c.text);
      FAIL() << c.text;
    } catch (const StructCerealizationError& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.text;
    }
  }
}

TEST(MessageEnvelopeTest, CategoryOfAClassComesFromItsBase) {
  static_assert(messageCategoryOf<Notification>() == MessageCategory::Notification);
  static_assert(messageCategoryOf<Response>() == MessageCategory::Response);
  static_assert(messageCategoryOf<Error>() == MessageCategory::Error);
  static_assert(messageCategoryOf<SequencedMessage>() == MessageCategory::Unsupported);
  static_assert(std::is_abstract_v<Message>);
  static_assert(!std::is_abstract_v<Notification> && !std::is_abstract_v<Response> && !std::is_abstract_v<Error>);
  EXPECT_EQ(categoryWord(MessageCategory::Error), "error");
  EXPECT_EQ(categoryWord(MessageCategory::Unsupported), "message");
}

// ---- a received text recognised and read through the registry ----------------

std::shared_ptr<Message> receive(const std::string& text) {
  meta::JsonTextReader reader(text);
  return MessageDispatcher::deserialize(MessageDeserializerRegistry::instance(), reader.archive());
}

struct Received {
  std::string text;
  std::type_index type;
  std::optional<std::int64_t> stamp;
  std::optional<std::int64_t> sequence;  // responses and errors
  std::string wireName;
};

class RecognitionTest : public ::testing::TestWithParam<Received> {};

TEST_P(RecognitionTest, ReadsIntoTheClassOfItsKindAndWireName) {
  const Received& c = GetParam();
  const auto message = receive(c.text);
  ASSERT_NE(message, nullptr) << c.text;
  EXPECT_EQ(std::type_index(typeid(*message)), c.type) << c.text;
  EXPECT_EQ(message->stamp, c.stamp) << c.text;
  if (const auto* n = dynamic_cast<const Notification*>(message.get())) {
    EXPECT_EQ(n->type, "notification");
    EXPECT_EQ(n->notification, c.wireName);
    EXPECT_EQ(c.sequence, std::nullopt) << "a notification has no sequence";
  } else if (const auto* r = dynamic_cast<const Response*>(message.get())) {
    EXPECT_EQ(r->type, "response");
    EXPECT_EQ(r->response, c.wireName);
    EXPECT_EQ(r->sequence, c.sequence) << c.text;
  } else {
    const auto& e = dynamic_cast<const Error&>(*message);
    EXPECT_EQ(e.type, "error");
    EXPECT_EQ(e.error, c.wireName);
    EXPECT_EQ(e.sequence, c.sequence) << c.text;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Envelopes, RecognitionTest,
    ::testing::Values(
        Received{R"({"type":"notification","notification":"registered-peer","stamp":7})", typeid(RegisteredPeer), 7,
                 std::nullopt, "registered-peer"},
        // Key order does not matter, and unknown keys are ignored.
        Received{R"({"stamp":7,"extra":{"x":[1]},"notification":"registered-peer","type":"notification"})",
                 typeid(RegisteredPeer), 7, std::nullopt, "registered-peer"},
        Received{R"({"type":"notification","notification":"registered-peer","stamp":"7"})", typeid(RegisteredPeer),
                 std::nullopt, std::nullopt, "registered-peer"},
        Received{R"({"type":"notification","notification":"registered-peer","stamp":1.5})", typeid(RegisteredPeer),
                 std::nullopt, std::nullopt, "registered-peer"},
        Received{R"({"type":"notification","notification":"registered-peer","stamp":null})", typeid(RegisteredPeer),
                 std::nullopt, std::nullopt, "registered-peer"},
        Received{R"({"type":"notification","notification":"registered-peer","stamp":9223372036854775808})",
                 typeid(RegisteredPeer), std::nullopt, std::nullopt, "registered-peer"},
        Received{R"({"type":"notification","notification":"registered-peer","sequence":3})", typeid(RegisteredPeer),
                 std::nullopt, std::nullopt, "registered-peer"},
        // One wire name, two kinds: "type" tells them apart.
        Received{R"({"type":"notification","notification":"feedback","feedback":[]})", typeid(FeedbackReceived), std::nullopt,
                 std::nullopt, "feedback"},
        Received{R"({"type":"response","response":"feedback","sequence":4})", typeid(FeedbackResponse), std::nullopt,
                 4, "feedback"},
        Received{R"({"type":"response","response":"hangup","sequence":12})", typeid(HangupResponse), std::nullopt, 12,
                 "hangup"},
        Received{R"({"sequence":12,"response":"hangup","type":"response"})", typeid(HangupResponse), std::nullopt, 12,
                 "hangup"},
        Received{R"({"type":"response","response":"hangup","sequence":12.0})", typeid(HangupResponse), std::nullopt,
                 std::nullopt, "hangup"},
        Received{R"({"type":"response","response":"hangup","sequence":"12"})", typeid(HangupResponse), std::nullopt,
                 std::nullopt, "hangup"},
        Received{R"({"type":"response","response":"hangup","sequence":null})", typeid(HangupResponse), std::nullopt,
                 std::nullopt, "hangup"},
        Received{R"({"type":"response","response":"not-a-known-response","sequence":3})", typeid(Response),
                 std::nullopt, 3, "not-a-known-response"},
        Received{R"({"type":"error","error":"invalid-request","sequence":12,"message":"bad"})", typeid(InvalidRequest),
                 std::nullopt, 12, "invalid-request"},
        Received{R"({"type":"error","error":"conversation-ended"})", typeid(ConversationEnded), std::nullopt,
                 std::nullopt, "conversation-ended"},
        Received{R"({"type":"error","error":"not-a-known-error","stamp":-4})", typeid(Error), -4, std::nullopt,
                 "not-a-known-error"}));

TEST(RecognitionFailureTest, ARequiredEnvelopeKeyOrAKnownTypeIsMissing) {
  for (const std::string text : {
           R"({"type":"notification"})",
           R"({"type":"notification","notification":5})",
           R"({"type":"response","sequence":1})",
           R"({"type":"error","message":"x"})",
           R"({"type":"command","command":"hangup"})",
           R"({"type":["notification"],"notification":"x"})",
           R"({"notification":"x"})",
           R"([{"type":"notification","notification":"x"}])",
       }) {
    EXPECT_EQ(receive(text), nullptr) << text;
  }
}

// ---- envelopes written back --------------------------------------------------------

template <class T>
std::string writtenBack(const std::string& text) {
  const auto message = receive(text);
  const auto* typed = dynamic_cast<const T*>(message.get());
  if (typed == nullptr) return "not read as the expected class";
  return meta::toCompactJson(*typed);
}

TEST(EnvelopeWriteTest, KeysInEnvelopeOrderOptionalOnesOnlyWhenPresent) {
  EXPECT_EQ(writtenBack<RegisteredPeer>(R"({"notification":"registered-peer","stamp":7,"type":"notification"})"),
            R"({"type":"notification","stamp":7,"notification":"registered-peer"})");
  EXPECT_EQ(writtenBack<RegisteredPeer>(R"({"type":"notification","notification":"registered-peer","stamp":"7"})"),
            R"({"type":"notification","notification":"registered-peer"})");
  EXPECT_EQ(writtenBack<Response>(R"({"response":"made-up","sequence":3,"stamp":1,"type":"response"})"),
            R"({"type":"response","stamp":1,"sequence":3,"response":"made-up"})");
  EXPECT_EQ(writtenBack<Error>(R"({"message":"m","error":"made-up","sequence":2,"type":"error"})"),
            R"({"type":"error","sequence":2,"error":"made-up","message":"m"})");
  EXPECT_EQ(writtenBack<Error>(R"({"type":"error","error":"made-up","message":42})"),
            R"({"type":"error","error":"made-up"})");
  EXPECT_EQ(writtenBack<Notification>(R"({"type":"notification","notification":"made-up","sequence":5})"),
            R"({"type":"notification","notification":"made-up"})");
  EXPECT_EQ(writtenBack<ObsoleteClient>(R"({"type":"error","error":"gen.obsoleteClient","explanationHtml":"<b>"})"),
            R"({"type":"error","error":"gen.obsoleteClient","explanationHtml":"<b>"})");
}

TEST(EnvelopeEqualityTest, EveryEnvelopeFieldCounts) {
  const auto read = [](const std::string& text) { return receive(text); };
  const auto base = read(R"({"type":"error","error":"no-call","sequence":1,"stamp":2,"message":"m"})");
  const auto& noCall = dynamic_cast<const NoCall&>(*base);
  EXPECT_TRUE(noCall == noCall);
  for (const std::string other : {
           R"({"type":"error","error":"no-call","sequence":1,"stamp":2})",
           R"({"type":"error","error":"no-call","sequence":1,"stamp":3,"message":"m"})",
           R"({"type":"error","error":"no-call","stamp":2,"message":"m"})",
           R"({"type":"error","error":"no-call","sequence":1,"stamp":2,"message":"M"})",
       }) {
    const auto message = read(other);
    const auto& differs = dynamic_cast<const NoCall&>(*message);
    EXPECT_FALSE(differs == noCall) << other;
    EXPECT_TRUE(differs != noCall) << other;
  }
  const auto again = read(R"({"message":"m","stamp":2,"sequence":1,"error":"no-call","type":"error"})");
  EXPECT_TRUE(dynamic_cast<const NoCall&>(*again) == noCall);

  ObsoleteClient a;
  ObsoleteClient b;
  b.explanationHtml = "x";
  EXPECT_FALSE(a == b);
  a.explanationHtml = "x";
  EXPECT_TRUE(a == b);
}

}  // namespace
}  // namespace vadiz::signaling
