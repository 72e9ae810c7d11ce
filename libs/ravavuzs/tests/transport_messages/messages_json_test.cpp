// The JSON text of each record, as the debug log shows it: "type" first, the
// fields under their wire names, empty optionals left out.

// cereal redefines RAPIDJSON_ASSERT; it must be seen before RapidJSON.
#include <cereal/archives/json.hpp>

#include "vadiz/transport/messages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <typeinfo>

#include <rapidjson/document.h>

#include "msgpack_writer.h"
#include "test_support/log_capture.h"
#include "vadiz/msgpack_body.h"
#include "vadiz/transport/message_deserializer_dispatcher.h"

namespace vadiz::transport {
namespace {

using testing::Pack;

std::string jsonOf(const Message& message) {
  return MessageDeserializerDispatcher::instance().find(message.type).toJson(message);
}

// Compares the JSON values (member order aside) and checks that "type" leads.
void expectJson(const Message& message, const std::string& expected) {
  const std::string text = jsonOf(message);
  rapidjson::Document actualDocument;
  actualDocument.Parse(text.c_str(), text.size());
  ASSERT_FALSE(actualDocument.HasParseError()) << text;
  rapidjson::Document expectedDocument;
  expectedDocument.Parse(expected.c_str(), expected.size());
  ASSERT_FALSE(expectedDocument.HasParseError()) << expected;
  EXPECT_TRUE(actualDocument == expectedDocument) << text << "\nexpected " << expected;
  ASSERT_TRUE(actualDocument.IsObject());
  ASSERT_GT(actualDocument.MemberCount(), 0u);
  EXPECT_STREQ(actualDocument.MemberBegin()->name.GetString(), "type");
}

template <class T>
T record() {
  T value;
  value.type = T::kTypeId;
  return value;
}

TEST(BinaryMessagesJsonTest, EachRecord) {
  auto mappings = record<IDMappings>();
  mappings.composite2compactIDs = {{"u1:d2", 7}, {"g\"5\"\n", 9}};
  expectJson(mappings, R"({"type":1,"composite2compactIDs":{"u1:d2":7,"g\"5\"\n":9}})");

  auto activity = record<AudioActivity>();
  activity.activeParticipants = std::vector<std::int32_t>{1, -3};
  expectJson(activity, R"({"type":2,"activeParticipants":[1,-3]})");
  activity.activeParticipants = std::vector<std::int32_t>{};
  expectJson(activity, R"({"type":2,"activeParticipants":[]})");
  activity.activeParticipants.reset();
  expectJson(activity, R"({"type":2})");

  auto speaker = record<SpeakerChanged>();
  speaker.speaker = 7;
  expectJson(speaker, R"({"type":3,"speaker":7})");

  auto stalled = record<StalledActivity>();
  stalled.stalledParticipants = std::vector<std::int32_t>{-2147483647 - 1};
  expectJson(stalled, R"({"type":4,"stalledParticipants":[-2147483648]})");

  auto quality = record<VideoQualityUpdate>();
  quality.payload = {.maxBitrate = 1000, .maxDimension = 720, .mediaSource = std::nullopt};
  expectJson(quality, R"({"type":5,"payload":{"maxBitrate":1000,"maxDimension":720}})");

  auto network = record<NetworkStatus>();
  network.compactId2score = {{-1, 5}, {3, 40}};
  expectJson(network, R"({"type":6,"compactId2score":{"-1":5,"3":40}})");

  auto sources = record<ParticipantSourcesUpdate>();
  sources.sources[10] = {.compactID = std::nullopt, .rtpTimestamp = 123};
  sources.sources[11] = {.compactID = 4, .rtpTimestamp = std::nullopt};
  expectJson(sources, R"({"type":7,"sources":{"10":{"rtpTimestamp":123},"11":{"compactID":4}}})");

  auto movies = record<MovieUpdateNotification>();
  movies.movies.push_back({.compactId = 5, .gain = 1.5, .pause = true, .offset = std::nullopt, .mute = false});
  movies.movies.push_back({.compactId = 6, .gain = std::nullopt, .pause = std::nullopt, .offset = 30, .mute = std::nullopt});
  expectJson(movies,
             R"({"type":8,"movies":[{"compactId":5,"gain":1.5,"pause":true,"mute":false},{"compactId":6,"offset":30}]})");

  Message generic;
  generic.type = 99;
  expectJson(generic, R"({"type":99})");
}

TEST(BinaryMessagesJsonTest, ANonFiniteGainStillGivesText) {
  auto movies = record<MovieUpdateNotification>();
  movies.movies.push_back({.compactId = 5,
                           .gain = std::numeric_limits<double>::quiet_NaN(),
                           .pause = std::nullopt,
                           .offset = std::nullopt,
                           .mute = std::nullopt});
  movies.movies.push_back({.compactId = 6,
                           .gain = std::numeric_limits<double>::infinity(),
                           .pause = std::nullopt,
                           .offset = std::nullopt,
                           .mute = std::nullopt});
  const std::string text = jsonOf(movies);
  EXPECT_NE(text.find("NaN"), std::string::npos) << text;
  EXPECT_NE(text.find("Infinity"), std::string::npos) << text;
}

TEST(BinaryMessagesJsonTest, AMessageOfAnotherTypeIsABadCast) {
  SpeakerChanged speaker;
  EXPECT_THROW(MessageDeserializerDispatcher::instance().find(AudioActivity::kTypeId).toJson(speaker), std::bad_cast);
  Message generic;
  EXPECT_THROW(MessageDeserializerDispatcher::instance().find(SpeakerChanged::kTypeId).toJson(generic), std::bad_cast);
}

TEST(BinaryMessagesJsonTest, DebugLogCarriesTheTextOnlyWhenDebugIsOn) {
  const auto bytes = Pack().u(3).u(7).bytes();
  auto expected = record<SpeakerChanged>();
  expected.speaker = 7;
  {
    test_support::LogCapture log(spdlog::level::debug);
    ASSERT_NE(MessageDeserializerDispatcher::instance().fromMsgPack(MsgPackBody(bytes)), nullptr);
    EXPECT_TRUE(log.contains(spdlog::level::debug, "Deserialized 'SpeakerChanged' binary message\n" + jsonOf(expected)))
        << ::testing::PrintToString(log.texts());
  }
  {
    test_support::LogCapture log(spdlog::level::info);
    ASSERT_NE(MessageDeserializerDispatcher::instance().fromMsgPack(MsgPackBody(bytes)), nullptr);
    EXPECT_TRUE(log.texts().empty()) << ::testing::PrintToString(log.texts());
  }
}

}  // namespace
}  // namespace vadiz::transport
