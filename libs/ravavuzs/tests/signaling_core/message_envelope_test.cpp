// The envelope every message shares, read through the category classes.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "vadiz/meta/compact_json.h"
#include "vadiz/signaling/message.h"
#include "vadiz/signaling/message_deserializer_registry.h"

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

}  // namespace
}  // namespace vadiz::signaling
