// The body of a binary message: values one after another become the elements
// of one array; input that is not complete MessagePack is refused before any
// memory is spent on the sizes it declares.

#include "vadiz/msgpack_body.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "msgpack_writer.h"

namespace vadiz {
namespace {

using transport::testing::Pack;

TEST(MsgPackBodyTest, ValuesOneAfterAnotherBecomeOneArray) {
  MsgPackBody body(Pack().u(3).str("u1:d2").nil().ints({1, -2}).map(1).u(3).u(80).bytes());
  const msgpack::object& values = body.get();
  ASSERT_EQ(values.type, msgpack::type::ARRAY);
  ASSERT_EQ(body.size(), 5u);
  EXPECT_EQ(values.via.array.ptr[0].as<int>(), 3);
  EXPECT_EQ(values.via.array.ptr[1].as<std::string>(), "u1:d2");
  EXPECT_EQ(values.via.array.ptr[2].type, msgpack::type::NIL);
  EXPECT_EQ(values.via.array.ptr[3].as<std::vector<int>>(), (std::vector<int>{1, -2}));
  EXPECT_EQ(values.via.array.ptr[4].type, msgpack::type::MAP);
}

TEST(MsgPackBodyTest, NoBytesGiveAnEmptyArray) {
  MsgPackBody body({});
  EXPECT_EQ(body.get().type, msgpack::type::ARRAY);
  EXPECT_EQ(body.size(), 0u);
}

TEST(MsgPackBodyTest, AnArrayValueStaysOneElement) {
  MsgPackBody body(Pack().ints({3, 7}).bytes());
  ASSERT_EQ(body.size(), 1u);
  EXPECT_EQ(body.get().via.array.ptr[0].type, msgpack::type::ARRAY);
}

TEST(MsgPackBodyTest, TextsPointIntoTheBodysBytes) {
  MsgPackBody body(Pack().u(1).str("g42").bin("u7").bytes());
  const auto* begin = reinterpret_cast<const char*>(body.bytes().data());
  const auto* end = begin + body.bytes().size();
  for (std::uint32_t i = 1; i < 3; ++i) {
    const msgpack::object& value = body.get().via.array.ptr[i];
    const char* text = value.type == msgpack::type::STR ? value.via.str.ptr : value.via.bin.ptr;
    EXPECT_GE(text, begin);
    EXPECT_LE(text, end);
  }
}

TEST(MsgPackBodyTest, NestingUpToTheLimitIsRead) {
  Pack pack;
  for (std::size_t depth = 0; depth < MsgPackBody::kMaxDepth; ++depth) pack.array(1);
  pack.u(1);
  MsgPackBody body(pack.bytes());
  EXPECT_EQ(body.size(), 1u);
}

// Every prefix of a valid run either ends between two values (fewer values)
// or cuts one short, which is refused.
TEST(MsgPackBodyTest, EveryTruncationIsRefusedOrEndsBetweenValues) {
  const auto whole = Pack()
                         .u(8)
                         .array(1)
                         .map(2)
                         .str("compactId")
                         .u(5)
                         .str("gain")
                         .f64(0.5)
                         .u(4000000000u)
                         .str("tail")
                         .bytes();
  std::vector<std::size_t> boundaries;
  {
    MsgPackBody body{std::vector<std::uint8_t>(whole)};
    ASSERT_EQ(body.size(), 4u);
  }
  for (std::size_t length = 0; length < whole.size(); ++length) {
    std::vector<std::uint8_t> prefix(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
    try {
      MsgPackBody body(std::move(prefix));
      boundaries.push_back(length);
    } catch (const msgpack::insufficient_bytes&) {
    }
  }
  // 0 bytes, after 8, after the array, after 4000000000.
  EXPECT_EQ(boundaries.size(), 4u);
}

struct BadBody {
  std::string name;
  std::vector<std::uint8_t> bytes;
  enum class Error { Insufficient, Parse, Depth } error;
};

std::vector<std::uint8_t> deepArrays(std::size_t depth) {
  Pack pack;
  for (std::size_t i = 0; i < depth; ++i) pack.array(1);
  return pack.u(1).bytes();
}

// Arrays within arrays, each claiming four billion elements: building as it
// goes would ask for some 100 GB at the first header.
std::vector<std::uint8_t> nestedHugeArrays() {
  Pack pack;
  for (int i = 0; i < 20; ++i) pack.raw({0xdd, 0xff, 0xff, 0xff, 0xff});
  return pack.bytes();
}

class MsgPackBodyRefusalTest : public ::testing::TestWithParam<BadBody> {};

TEST_P(MsgPackBodyRefusalTest, IsRefusedWithItsError) {
  const BadBody& bad = GetParam();
  try {
    MsgPackBody body{std::vector<std::uint8_t>(bad.bytes)};
    FAIL() << "read " << body.size() << " values";
  } catch (const msgpack::insufficient_bytes& e) {
    EXPECT_EQ(bad.error, BadBody::Error::Insufficient) << e.what();
    EXPECT_NE(std::string_view(e.what()).find("cut short"), std::string_view::npos) << e.what();
  } catch (const msgpack::parse_error& e) {
    EXPECT_EQ(bad.error, BadBody::Error::Parse) << e.what();
    EXPECT_NE(std::string_view(e.what()).find("invalid byte"), std::string_view::npos) << e.what();
  } catch (const msgpack::depth_size_overflow& e) {
    EXPECT_EQ(bad.error, BadBody::Error::Depth) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    BadInput, MsgPackBodyRefusalTest,
    ::testing::Values(
        BadBody{"TruncatedInteger", Pack().u(3).raw({0xce, 0x00, 0x01}).bytes(), BadBody::Error::Insufficient},
        BadBody{"TruncatedText", Pack().u(1).raw({0xa5, 'u', '1'}).bytes(), BadBody::Error::Insufficient},
        BadBody{"ArrayMissingElements", Pack().u(2).array(3).u(1).bytes(), BadBody::Error::Insufficient},
        BadBody{"ArrayClaimingFourBillion", Pack().u(2).raw({0xdd, 0xff, 0xff, 0xff, 0xff}).bytes(),
                BadBody::Error::Insufficient},
        BadBody{"MapClaimingFourBillion", Pack().u(6).raw({0xdf, 0xff, 0xff, 0xff, 0xff, 0x01}).bytes(),
                BadBody::Error::Insufficient},
        BadBody{"TextClaimingFourGigabytes", Pack().u(1).raw({0xdb, 0xff, 0xff, 0xff, 0xff, 'x'}).bytes(),
                BadBody::Error::Insufficient},
        BadBody{"BinaryClaimingFourGigabytes", Pack().u(1).raw({0xc6, 0xff, 0xff, 0xff, 0xff}).bytes(),
                BadBody::Error::Insufficient},
        BadBody{"NestedHugeArrays", nestedHugeArrays(), BadBody::Error::Insufficient},
        BadBody{"ReservedByte", Pack().raw({0xc1}).bytes(), BadBody::Error::Parse},
        BadBody{"GarbageAfterTheValues", Pack().u(3).u(7).raw({0xc1, 0x00}).bytes(), BadBody::Error::Parse},
        BadBody{"HalfAHeaderAfterTheValues", Pack().u(3).u(7).raw({0xdc, 0x00}).bytes(),
                BadBody::Error::Insufficient},
        BadBody{"TooDeep", deepArrays(MsgPackBody::kMaxDepth + 1), BadBody::Error::Depth},
        BadBody{"DeepMaps", Pack().raw({0x81, 0x01, 0x81, 0x01, 0x81, 0x01}).bytes(), BadBody::Error::Insufficient}),
    [](const ::testing::TestParamInfo<BadBody>& info) { return info.param.name; });

TEST(MsgPackBodyTest, ManyThousandsOfSmallValuesAreRead) {
  Pack pack;
  for (int i = 0; i < 20000; ++i) pack.u(static_cast<std::uint64_t>(i % 128));
  MsgPackBody body(pack.bytes());
  EXPECT_EQ(body.size(), 20000u);
  EXPECT_EQ(body.get().via.array.ptr[19999].as<int>(), 19999 % 128);
}

}  // namespace
}  // namespace vadiz
