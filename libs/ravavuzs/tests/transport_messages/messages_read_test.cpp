// Reading the eight binary message records from the media server's bytes:
// by position at the top level, by position or by name in nested records,
// the value conversions, and every way a message is refused.

#include "vadiz/transport/messages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "msgpack_writer.h"
#include "record_reader.h"
#include "test_support/log_capture.h"
#include "vadiz/msgpack_body.h"
#include "vadiz/transport/message_deserializer_dispatcher.h"

namespace vadiz::transport {
namespace {

using testing::Pack;

std::shared_ptr<Message> readMessage(std::vector<std::uint8_t> bytes) {
  MsgPackBody body(std::move(bytes));
  return MessageDeserializerDispatcher::instance().fromMsgPack(std::move(body));
}

template <class T>
T readAs(std::vector<std::uint8_t> bytes) {
  const auto message = readMessage(std::move(bytes));
  if (message == nullptr) {
    ADD_FAILURE() << "nothing read";
    return T{};
  }
  EXPECT_EQ(typeid(*message), typeid(T));
  const auto* typed = dynamic_cast<const T*>(message.get());
  return typed != nullptr ? *typed : T{};
}

template <class T>
T withType(T record) {
  record.type = T::kTypeId;
  return record;
}

// Array form, the way the server sends every message.

TEST(BinaryMessagesReadTest, IDMappingsTakesTextAndBinaryKeysAndTheLastOfARepeatedKey) {
  IDMappings expected;
  expected.composite2compactIDs = {{"g5", 9}, {"u1:d2", 8}};
  EXPECT_EQ(readAs<IDMappings>(Pack().u(1).map(3).str("u1:d2").u(7).bin("g5").u(9).str("u1:d2").u(8).bytes()),
            withType(expected));
}

TEST(BinaryMessagesReadTest, AudioActivityTellsAbsentFromEmpty) {
  AudioActivity speaking;
  speaking.activeParticipants = std::vector<std::int32_t>{1, -3, 2147483647};
  EXPECT_EQ(readAs<AudioActivity>(Pack().u(2).ints({1, -3, 2147483647}).bytes()), withType(speaking));

  const auto absent = readAs<AudioActivity>(Pack().u(2).nil().bytes());
  EXPECT_EQ(absent.type, 2);
  EXPECT_FALSE(absent.activeParticipants.has_value());

  const auto empty = readAs<AudioActivity>(Pack().u(2).array(0).bytes());
  ASSERT_TRUE(empty.activeParticipants.has_value());
  EXPECT_TRUE(empty.activeParticipants->empty());
}

TEST(BinaryMessagesReadTest, SpeakerChangedFromTwoValuesAndExtraValuesAreIgnored) {
  SpeakerChanged expected;
  expected.speaker = 7;
  EXPECT_EQ(readAs<SpeakerChanged>(Pack().u(3).u(7).bytes()), withType(expected));
  EXPECT_EQ(readAs<SpeakerChanged>(Pack().u(3).u(7).u(9).bytes()), withType(expected));
}

TEST(BinaryMessagesReadTest, StalledActivity) {
  StalledActivity expected;
  expected.stalledParticipants = std::vector<std::int32_t>{5, -2147483648};
  EXPECT_EQ(readAs<StalledActivity>(Pack().u(4).ints({5, -2147483648LL}).bytes()), withType(expected));
  EXPECT_FALSE(readAs<StalledActivity>(Pack().u(4).nil().bytes()).stalledParticipants.has_value());
}

TEST(BinaryMessagesReadTest, VideoQualityUpdateWithItsPayloadByPositionOrByName) {
  VideoQualityUpdate expected;
  expected.payload = {.maxBitrate = 1000, .maxDimension = 720, .mediaSource = 2};
  EXPECT_EQ(readAs<VideoQualityUpdate>(Pack().u(5).ints({1000, 720, 2}).bytes()), withType(expected));

  expected.payload.mediaSource.reset();
  EXPECT_EQ(readAs<VideoQualityUpdate>(Pack()
                                           .u(5)
                                           .map(4)
                                           .str("maxDimension")
                                           .u(720)
                                           .str("ignored")
                                           .str("x")
                                           .bin("maxBitrate")
                                           .u(1000)
                                           .str("mediaSource")
                                           .nil()
                                           .bytes()),
            withType(expected));
}

TEST(BinaryMessagesReadTest, NetworkStatusKeepsTheLastOfARepeatedKey) {
  NetworkStatus expected;
  expected.compactId2score = {{-1, 5}, {3, 40}};
  EXPECT_EQ(readAs<NetworkStatus>(Pack().u(6).map(3).u(3).u(80).u(3).u(40).i(-1).u(5).bytes()), withType(expected));
}

TEST(BinaryMessagesReadTest, ParticipantSourcesUpdateWithSourcesByPositionAndByName) {
  ParticipantSourcesUpdate expected;
  expected.sources[10] = {.compactID = std::nullopt, .rtpTimestamp = 123};
  expected.sources[11] = {.compactID = 4, .rtpTimestamp = std::nullopt};
  EXPECT_EQ(readAs<ParticipantSourcesUpdate>(Pack()
                                                 .u(7)
                                                 .map(2)
                                                 .u(10)
                                                 .array(2)
                                                 .nil()
                                                 .u(123)
                                                 .u(11)
                                                 .map(2)
                                                 .str("rtpTimestamp")
                                                 .nil()
                                                 .str("compactID")
                                                 .u(4)
                                                 .bytes()),
            withType(expected));
}

TEST(BinaryMessagesReadTest, MovieUpdateNotificationWithMoviesByPositionAndByName) {
  MovieUpdateNotification expected;
  expected.movies.push_back({.compactId = 5, .gain = 1.0, .pause = true, .offset = std::nullopt, .mute = false});
  expected.movies.push_back({.compactId = 6, .gain = 0.5, .pause = std::nullopt, .offset = 30, .mute = true});
  EXPECT_EQ(readAs<MovieUpdateNotification>(Pack()
                                                .u(8)
                                                .array(2)
                                                .array(5)
                                                .u(5)
                                                .u(1)
                                                .boolean(true)
                                                .nil()
                                                .boolean(false)
                                                .map(5)
                                                .str("compactId")
                                                .u(6)
                                                .str("gain")
                                                .f64(0.5)
                                                .str("pause")
                                                .nil()
                                                .str("offset")
                                                .u(30)
                                                .str("mute")
                                                .boolean(true)
                                                .bytes()),
            withType(expected));
}

TEST(BinaryMessagesReadTest, GainTakesIntegersAndBothFloatSizes) {
  const auto read = [](const Pack& gain) {
    Pack pack;
    pack.u(8).array(1).array(5).u(1);
    auto bytes = pack.bytes();
    const auto gainBytes = gain.bytes();
    bytes.insert(bytes.end(), gainBytes.begin(), gainBytes.end());
    const auto rest = Pack().nil().nil().nil().bytes();
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    return readAs<MovieUpdateNotification>(std::move(bytes)).movies.at(0).gain;
  };
  EXPECT_EQ(read(Pack().u(2)), 2.0);
  EXPECT_EQ(read(Pack().i(-3)), -3.0);
  EXPECT_EQ(read(Pack().f32(0.25f)), 0.25);
  EXPECT_EQ(read(Pack().f64(1.5)), 1.5);
  EXPECT_EQ(read(Pack().nil()), std::nullopt);
}

TEST(BinaryMessagesReadTest, UnknownTypeIdsGiveAGenericMessage) {
  for (std::uint64_t id : {0ull, 9ull, 99ull, 2147483647ull}) {
    const auto message = readMessage(Pack().u(id).str("anything").map(0).bytes());
    ASSERT_NE(message, nullptr) << id;
    EXPECT_EQ(typeid(*message), typeid(Message)) << id;
    EXPECT_EQ(message->type, static_cast<std::int32_t>(id));
  }
  const auto alone = readMessage(Pack().u(99).bytes());
  ASSERT_NE(alone, nullptr);
  EXPECT_EQ(alone->type, 99);
}

// Refusals: each is logged at error level and gives no record.

struct Refusal {
  std::string name;
  std::vector<std::uint8_t> bytes;
  std::string log;
};

class BinaryMessagesRefusalTest : public ::testing::TestWithParam<Refusal> {};

TEST_P(BinaryMessagesRefusalTest, IsLoggedAndGivesNothing) {
  const Refusal& refusal = GetParam();
  test_support::LogCapture log(spdlog::level::info);
  EXPECT_EQ(readMessage(refusal.bytes), nullptr);
  EXPECT_TRUE(log.contains(spdlog::level::err, refusal.log)) << ::testing::PrintToString(log.texts());
}

const std::string kBadType = "On binary message deserialization: 'type' field is missing or invalid";
const std::string kBadCast = std::bad_cast().what();

std::string typeErrorOf(const std::string& record) {
  return "On '" + record + "' binary message deserialization: " + kBadCast;
}
std::string missing(const std::string& record, const std::string& field) {
  return "On '" + record + "' binary message deserialization: '" + field + "' field not found";
}

INSTANTIATE_TEST_SUITE_P(
    TypeId, BinaryMessagesRefusalTest,
    ::testing::Values(Refusal{"NoBytes", {}, kBadType},
                      Refusal{"ValuesWrappedInOneArray", Pack().ints({3, 7}).bytes(), kBadType},
                      Refusal{"Negative", Pack().i(-1).u(7).bytes(), kBadType},
                      Refusal{"Text", Pack().str("3").u(7).bytes(), kBadType},
                      Refusal{"Float", Pack().f64(3.0).u(7).bytes(), kBadType},
                      Refusal{"Nil", Pack().nil().u(7).bytes(), kBadType},
                      Refusal{"Boolean", Pack().boolean(true).bytes(), kBadType},
                      Refusal{"MapInstead", Pack().map(1).str("type").u(3).bytes(), kBadType},
                      Refusal{"AboveInt32", Pack().u(2147483648u).u(7).bytes(),
                              "On binary message deserialization: " + kBadCast}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    MissingField, BinaryMessagesRefusalTest,
    ::testing::Values(Refusal{"IDMappings", Pack().u(1).bytes(), missing("IDMappings", "composite2compactIDs")},
                      Refusal{"AudioActivity", Pack().u(2).bytes(), missing("AudioActivity", "activeParticipants")},
                      Refusal{"SpeakerChanged", Pack().u(3).bytes(), missing("SpeakerChanged", "speaker")},
                      Refusal{"StalledActivity", Pack().u(4).bytes(),
                              missing("StalledActivity", "stalledParticipants")},
                      Refusal{"VideoQualityUpdate", Pack().u(5).bytes(), missing("VideoQualityUpdate", "payload")},
                      Refusal{"NetworkStatus", Pack().u(6).bytes(), missing("NetworkStatus", "compactId2score")},
                      Refusal{"ParticipantSourcesUpdate", Pack().u(7).bytes(),
                              missing("ParticipantSourcesUpdate", "sources")},
                      Refusal{"MovieUpdateNotification", Pack().u(8).bytes(),
                              missing("MovieUpdateNotification", "movies")},
                      Refusal{"PayloadByNameWithoutMediaSource",
                              Pack().u(5).map(2).str("maxBitrate").u(1000).str("maxDimension").u(720).bytes(),
                              missing("VideoQualityUpdate", "mediaSource")},
                      Refusal{"ShortPayload", Pack().u(5).ints({1000}).bytes(),
                              missing("VideoQualityUpdate", "maxDimension")},
                      Refusal{"ShortMovieUpdate",
                              Pack().u(8).array(1).array(3).u(5).u(1).boolean(true).bytes(),
                              missing("MovieUpdateNotification", "offset")},
                      Refusal{"SourceWithoutTimestamp", Pack().u(7).map(1).u(1).array(1).nil().bytes(),
                              missing("ParticipantSourcesUpdate", "rtpTimestamp")}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    WrongKind, BinaryMessagesRefusalTest,
    ::testing::Values(
        Refusal{"SpeakerNil", Pack().u(3).nil().bytes(), typeErrorOf("SpeakerChanged")},
        Refusal{"SpeakerText", Pack().u(3).str("7").bytes(), typeErrorOf("SpeakerChanged")},
        Refusal{"SpeakerFloat", Pack().u(3).f64(7.0).bytes(), typeErrorOf("SpeakerChanged")},
        Refusal{"SpeakerBoolean", Pack().u(3).boolean(true).bytes(), typeErrorOf("SpeakerChanged")},
        Refusal{"SpeakerAboveInt32", Pack().u(3).u(2147483648u).bytes(), typeErrorOf("SpeakerChanged")},
        Refusal{"SpeakerBelowInt32", Pack().u(3).i(-2147483649LL).bytes(), typeErrorOf("SpeakerChanged")},
        Refusal{"StalledAboveInt32", Pack().u(4).ints({1, 2147483648LL}).bytes(), typeErrorOf("StalledActivity")},
        Refusal{"StalledElementNil", Pack().u(4).array(1).nil().bytes(), typeErrorOf("StalledActivity")},
        Refusal{"ActiveMapInsteadOfArray", Pack().u(2).map(0).bytes(), typeErrorOf("AudioActivity")},
        Refusal{"MappingsIntegerKey", Pack().u(1).map(1).u(1).u(2).bytes(), typeErrorOf("IDMappings")},
        Refusal{"MappingsTextValue", Pack().u(1).map(1).str("u1").str("2").bytes(), typeErrorOf("IDMappings")},
        Refusal{"MappingsNil", Pack().u(1).nil().bytes(), typeErrorOf("IDMappings")},
        Refusal{"PayloadInteger", Pack().u(5).u(1000).bytes(), typeErrorOf("VideoQualityUpdate")},
        Refusal{"PayloadNil", Pack().u(5).nil().bytes(), typeErrorOf("VideoQualityUpdate")},
        Refusal{"PayloadIntegerName", Pack().u(5).map(1).u(1).u(2).bytes(), typeErrorOf("VideoQualityUpdate")},
        Refusal{"PayloadBitrateNil", Pack().u(5).array(3).nil().u(720).nil().bytes(),
                typeErrorOf("VideoQualityUpdate")},
        Refusal{"ScoreTextKey", Pack().u(6).map(1).str("3").u(80).bytes(), typeErrorOf("NetworkStatus")},
        Refusal{"ScoresArray", Pack().u(6).ints({3, 80}).bytes(), typeErrorOf("NetworkStatus")},
        Refusal{"SourceInteger", Pack().u(7).map(1).u(1).u(2).bytes(), typeErrorOf("ParticipantSourcesUpdate")},
        Refusal{"MoviesNil", Pack().u(8).nil().bytes(), typeErrorOf("MovieUpdateNotification")},
        Refusal{"MovieIdNil", Pack().u(8).array(1).array(5).nil().nil().nil().nil().nil().bytes(),
                typeErrorOf("MovieUpdateNotification")},
        Refusal{"GainText", Pack().u(8).array(1).array(5).u(1).str("x").nil().nil().nil().bytes(),
                typeErrorOf("MovieUpdateNotification")},
        Refusal{"PauseInteger", Pack().u(8).array(1).array(5).u(1).nil().u(1).nil().nil().bytes(),
                typeErrorOf("MovieUpdateNotification")},
        Refusal{"OffsetFloat", Pack().u(8).array(1).array(5).u(1).nil().nil().f64(1.5).nil().bytes(),
                typeErrorOf("MovieUpdateNotification")},
        Refusal{"MuteText", Pack().u(8).array(1).array(5).u(1).nil().nil().nil().str("true").bytes(),
                typeErrorOf("MovieUpdateNotification")}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return info.param.name; });

TEST(BinaryMessagesReadTest, TypeIdFailureCarriesTheCallStack) {
  // The registry logs the attached stack at trace level.
  test_support::LogCapture log(spdlog::level::trace);
  EXPECT_EQ(readMessage(Pack().i(-1).bytes()), nullptr);
  const auto lines = log.lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front().text, kBadType);
  EXPECT_GT(lines.size(), 1u) << "no call stack logged";
}

// Map form: any record, messages included, may be read by field name.

template <class T>
T readByName(const Pack& pack) {
  const auto handle = pack.object();
  T record;
  wire::readRecord(handle.get(), record);
  return record;
}

TEST(BinaryMessagesReadByNameTest, EveryMessageReadsByName) {
  IDMappings mappings;
  mappings.composite2compactIDs = {{"u1", 1}};
  EXPECT_EQ(readByName<IDMappings>(Pack().map(2).str("composite2compactIDs").map(1).str("u1").u(1).str("type").u(1)),
            withType(mappings));

  AudioActivity activity;
  activity.activeParticipants = std::vector<std::int32_t>{4};
  EXPECT_EQ(readByName<AudioActivity>(Pack().map(2).str("type").u(2).str("activeParticipants").ints({4})),
            withType(activity));

  SpeakerChanged speaker;
  speaker.speaker = 7;
  EXPECT_EQ(readByName<SpeakerChanged>(Pack().map(2).bin("type").u(3).bin("speaker").u(7)), withType(speaker));

  StalledActivity stalled;
  EXPECT_EQ(readByName<StalledActivity>(Pack().map(2).str("type").u(4).str("stalledParticipants").nil()),
            withType(stalled));

  VideoQualityUpdate quality;
  quality.payload = {.maxBitrate = 1, .maxDimension = 2, .mediaSource = 3};
  EXPECT_EQ(readByName<VideoQualityUpdate>(Pack().map(2).str("type").u(5).str("payload").ints({1, 2, 3})),
            withType(quality));

  NetworkStatus network;
  network.compactId2score = {{1, 2}};
  EXPECT_EQ(readByName<NetworkStatus>(Pack().map(2).str("type").u(6).str("compactId2score").map(1).u(1).u(2)),
            withType(network));

  ParticipantSourcesUpdate sources;
  sources.sources[1] = {.compactID = 2, .rtpTimestamp = 3};
  EXPECT_EQ(readByName<ParticipantSourcesUpdate>(
                Pack().map(2).str("type").u(7).str("sources").map(1).u(1).ints({2, 3})),
            withType(sources));

  MovieUpdateNotification movies;
  movies.movies.push_back({.compactId = 1, .gain = std::nullopt, .pause = std::nullopt, .offset = 2, .mute = true});
  EXPECT_EQ(readByName<MovieUpdateNotification>(Pack()
                                                    .map(2)
                                                    .str("type")
                                                    .u(8)
                                                    .str("movies")
                                                    .array(1)
                                                    .array(5)
                                                    .u(1)
                                                    .nil()
                                                    .nil()
                                                    .u(2)
                                                    .boolean(true)),
            withType(movies));

  Message generic;
  generic.type = 42;
  EXPECT_EQ(readByName<Message>(Pack().map(1).str("type").u(42)), generic);
}

TEST(BinaryMessagesReadByNameTest, TheFirstOfARepeatedNameIsUsedAndOthersIgnored) {
  const auto speaker = readByName<SpeakerChanged>(
      Pack().map(4).str("speaker").u(1).str("type").u(3).str("speaker").u(2).str("unknown").nil());
  EXPECT_EQ(speaker.speaker, 1);
}

TEST(BinaryMessagesReadByNameTest, MissingNamesAndNamesThatAreNotTextAreRefused) {
  try {
    readByName<SpeakerChanged>(Pack().map(1).str("speaker").u(1));
    FAIL();
  } catch (const msgpack::insufficient_bytes& e) {
    EXPECT_STREQ(e.what(), "'type' field not found");
  }
  EXPECT_THROW(readByName<SpeakerChanged>(Pack().map(3).str("type").u(3).str("speaker").u(1).u(9).u(9)),
               msgpack::type_error);
  EXPECT_THROW(readByName<SpeakerChanged>(Pack().u(3)), msgpack::type_error);
}

}  // namespace
}  // namespace vadiz::transport
