// The registry: first registration wins, unknown names fall back to the
// generic class of the category, and deserializers build the right class.

#include "vadiz/signaling/message_deserializer_registry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "vadiz/meta/compact_json.h"

namespace vadiz::signaling {
namespace {

class CountResponse : public DeserializableResponse<CountResponse> {
public:
  std::int64_t count = 0;
};
void loadJson(meta::JsonInputArchive& ar, CountResponse& m) {
  loadJson(ar, static_cast<Response&>(m));
  meta::readField(ar, "count", m.count);
}

class OtherResponse : public DeserializableResponse<OtherResponse> {};
class CountNotification : public DeserializableNotification<CountNotification> {};

std::shared_ptr<Message> read(const MessageDeserializerInterface& deserializer, const std::string& text) {
  meta::JsonTextReader reader(text);
  return deserializer.deserialize(reader.archive());
}

TEST(MessageDeserializerRegistryTest, UnknownNamesFallBackToTheGenericClass) {
  MessageDeserializerRegistry registry;
  EXPECT_EQ(registry.find(MessageCategory::Unsupported, "x"), nullptr);
  for (const auto category : {MessageCategory::Notification, MessageCategory::Response, MessageCategory::Error}) {
    EXPECT_EQ(registry.size(category), 0U);
    const auto* deserializer = registry.find(category, "never-registered");
    ASSERT_NE(deserializer, nullptr);
    EXPECT_EQ(deserializer->name(), "generic " + std::string(categoryWord(category)));
  }
  const auto message =
      read(*registry.find(MessageCategory::Response, "nope"), R"({"type":"response","response":"nope","sequence":7})");
  ASSERT_EQ(typeid(*message), typeid(Response));
  EXPECT_EQ(static_cast<const Response&>(*message).response, "nope");
  EXPECT_EQ(static_cast<const Response&>(*message).sequence, 7);
}

TEST(MessageDeserializerRegistryTest, RegisteredNameReadsIntoItsClass) {
  MessageDeserializerRegistry registry;
  registry.add<CountResponse>("count");
  registry.add<CountNotification>("count");  // the same name in another category is another class
  const auto* deserializer = registry.find(MessageCategory::Response, "count");
  ASSERT_NE(deserializer, nullptr);
  EXPECT_EQ(deserializer->name(), "'count' response");
  EXPECT_EQ(registry.find(MessageCategory::Notification, "count")->name(), "'count' notification");
  EXPECT_EQ(registry.find(MessageCategory::Error, "count")->name(), "generic error");

  const auto message = read(*deserializer, R"({"count":3,"type":"response","response":"count","stamp":9})");
  const auto* typed = dynamic_cast<const CountResponse*>(message.get());
  ASSERT_NE(typed, nullptr);
  EXPECT_EQ(typed->count, 3);
  EXPECT_EQ(typed->stamp, 9);
  EXPECT_EQ(registry.wireNameOf<CountResponse>(), "count");
  EXPECT_EQ(registry.wireNameOf<OtherResponse>(), std::nullopt);
}

TEST(MessageDeserializerRegistryTest, SecondRegistrationOfANameKeepsTheFirst) {
  MessageDeserializerRegistry registry;
  registry.add<CountResponse>("count");
  const auto* first = registry.find(MessageCategory::Response, "count");
  registry.add<OtherResponse>("count");
  registry.registerDeserializer<OtherResponse>(MessageCategory::Unsupported, "count");
  EXPECT_EQ(registry.find(MessageCategory::Response, "count"), first);
  EXPECT_EQ(registry.size(MessageCategory::Response), 1U);
  EXPECT_EQ(registry.size(MessageCategory::Unsupported), 0U);
}

TEST(MessageDeserializerRegistryTest, FailingKeyRaisesStructCerealizationError) {
  MessageDeserializerRegistry registry;
  registry.add<CountResponse>("count");
  const auto& deserializer = *registry.find(MessageCategory::Response, "count");
  try {
    read(deserializer, R"({"type":"response","response":"count"})");
    FAIL();
  } catch (const StructCerealizationError& e) {
    EXPECT_STREQ(e.what(), "JSON Parsing failed - provided NVP (count) not found");
  }
  try {
    read(deserializer, R"({"type":"response","response":"count","count":"3"})");
    FAIL();
  } catch (const StructCerealizationError& e) {
    EXPECT_STREQ(e.what(), "rapidjson internal assertion failure: data_.f.flags & kInt64Flag");
  }
}

TEST(MessageDeserializerRegistryTest, OneDeserializerServesManyThreadsAtOnce) {
  MessageDeserializerRegistry registry;
  registry.add<CountResponse>("count");
  const auto& deserializer = *registry.find(MessageCategory::Response, "count");
  std::vector<std::thread> threads;
  std::vector<std::int64_t> sums(6, 0);
  for (std::size_t t = 0; t < sums.size(); ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        const auto m =
            read(deserializer, R"({"type":"response","response":"count","count":)" + std::to_string(i) + "}");
        sums[t] += static_cast<const CountResponse&>(*m).count;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (const auto sum : sums) EXPECT_EQ(sum, 199 * 200 / 2);
}

}  // namespace
}  // namespace vadiz::signaling
