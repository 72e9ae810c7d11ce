// The process-wide reader registry: one reader per type id, filled before
// main(), the first registration of an id wins, a generic reader for the rest.

#include "vadiz/transport/message_deserializer_dispatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "msgpack_writer.h"
#include "vadiz/msgpack_body.h"
#include "vadiz/transport/messages.h"

namespace vadiz::transport {
namespace {

using testing::Pack;

TEST(BinaryMessageRegistryTest, EveryTypeIdHasItsNamedReader) {
  const std::vector<std::pair<std::int32_t, std::string>> expected = {
      {1, "'IDMappings' binary message"},
      {2, "'AudioActivity' binary message"},
      {3, "'SpeakerChanged' binary message"},
      {4, "'StalledActivity' binary message"},
      {5, "'VideoQualityUpdate' binary message"},
      {6, "'NetworkStatus' binary message"},
      {7, "'ParticipantSourcesUpdate' binary message"},
      {8, "'MovieUpdateNotification' binary message"},
  };
  const auto& registry = MessageDeserializerDispatcher::instance();
  for (const auto& [id, name] : expected) {
    EXPECT_TRUE(registry.contains(id)) << id;
    EXPECT_EQ(registry.find(id).getName(), name);
    // Built once: the same text every time.
    EXPECT_EQ(&registry.find(id).getName(), &registry.find(id).getName());
  }
  EXPECT_FALSE(registry.contains(9));
  EXPECT_EQ(&registry.find(9), &registry.defaultDeserializer());
  EXPECT_EQ(registry.find(0).getName(), "generic binary message");
}

TEST(BinaryMessageRegistryTest, ASecondRegistrationLeavesTheFirstReader) {
  auto& registry = MessageDeserializerDispatcher::instance();
  const MessageDeserializerInterface* before = &registry.find(SpeakerChanged::kTypeId);
  registerMessageDeserializer<AudioActivity>(SpeakerChanged::kTypeId);
  EXPECT_FALSE(registry.add(SpeakerChanged::kTypeId, std::make_unique<MessageDeserializer<NetworkStatus>>()));
  EXPECT_EQ(&registry.find(SpeakerChanged::kTypeId), before);

  const auto message = registry.fromMsgPack(MsgPackBody(Pack().u(3).u(7).bytes()));
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(typeid(*message), typeid(SpeakerChanged));
}

TEST(BinaryMessageRegistryTest, AFreeIdTakesANewReader) {
  constexpr std::int32_t kFreeId = 1000;
  auto& registry = MessageDeserializerDispatcher::instance();
  ASSERT_FALSE(registry.contains(kFreeId));
  registerMessageDeserializer<SpeakerChanged>(kFreeId);
  ASSERT_TRUE(registry.contains(kFreeId));

  const auto message = registry.fromMsgPack(MsgPackBody(Pack().u(1000).u(7).bytes()));
  ASSERT_NE(message, nullptr);
  const auto* speaker = dynamic_cast<const SpeakerChanged*>(message.get());
  ASSERT_NE(speaker, nullptr);
  EXPECT_EQ(speaker->type, 1000);
  EXPECT_EQ(speaker->speaker, 7);
  EXPECT_FALSE(registry.add(kFreeId + 1, nullptr));
}

}  // namespace
}  // namespace vadiz::transport
