// Incoming text is checked before it is read; outgoing text is compact.

#include "vadiz/meta/compact_json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace vadiz::meta {
namespace {

TEST(CompactJsonTest, DropsWhitespaceOutsideStringsOnly) {
  EXPECT_EQ(compactJsonText("{\n    \"a b\": [1, 2],\n\t\"c\": \"x \\\" y\\\\\"\r\n}"),
            R"({"a b":[1,2],"c":"x \" y\\"})");
}

TEST(CompactJsonTest, AcceptsWellFormedDocuments) {
  for (const std::string text : {R"({})", R"([])", R"({"a":[1,{"b":null}],"c":-1.5e3})", R"( "text" )", "NaN"}) {
    EXPECT_EQ(checkJsonText(text), std::nullopt) << text;
  }
}

TEST(CompactJsonTest, RejectsMalformedTextWithAReason) {
  struct Case {
    std::string text;
    std::string reason;
  };
  for (const Case& c : {
           Case{"", "The document is empty. (offset 0)"},
           Case{"{\"type\":\"response\"", "Missing a comma or '}' after an object member. (offset 18)"},
           Case{"{\"a\":1}x", "The document root must not be followed by other values. (offset 7)"},
           Case{"{'a':1}", "Missing a name for object member. (offset 1)"},
           Case{"{\"a\":1e400}", "Number too big to be stored in double. (offset 5)"},
           Case{std::string("{\"a\":\"\0\"}", 9), "Missing a closing quotation mark in string. (offset 6)"},
       }) {
    EXPECT_EQ(checkJsonText(c.text), c.reason) << c.text;
  }
}

TEST(CompactJsonTest, RejectsNestingBeyondTheLimitWithoutRecursing) {
  const std::string ok = std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']');
  EXPECT_EQ(checkJsonText(ok), std::nullopt);
  const std::string deep = std::string(kMaxJsonDepth + 1, '[') + std::string(kMaxJsonDepth + 1, ']');
  EXPECT_EQ(checkJsonText(deep), "JSON nested deeper than 128 levels (offset 128)");
  // Far deeper than any stack would survive with a recursive parser.
  const std::string hostile = std::string(5'000'000, '[');
  EXPECT_TRUE(checkJsonText(hostile).has_value());
}

// Numbers that would leave the parser's exact fast path (where its
// full-precision conversion has undefined paths) reach the archive rewritten
// as the same double; values below 1e-300 as zero.
TEST(CompactJsonTest, ReaderReadsEveryNumberAsItsDouble) {
  struct Case {
    std::string text;
    double value;
  };
  for (const Case& c : {
           Case{"0e308", 0.0},
           Case{"-0.0000000000000000000000000000E-5", -0.0},
           Case{"0." + std::string(380, '0'), 0.0},
           Case{"0.184467440737095516159", 0.184467440737095516159},
           Case{"128.74836467836484838364836483643636483648e-336", 0.0},
           Case{"1e-301", 0.0},
           Case{"1e-300", 1e-300},
           Case{"123456789012345678901", 123456789012345678901.0},
           Case{"-123456789012345678901e-5", -1234567890123456.78901},
           Case{"1.7976931348623157e308", 1.7976931348623157e308},
           Case{"4.9e-324", 0.0},
           Case{"10e2", 1000.0},
           Case{"0.1", 0.1},
           Case{"18446744073709551616", 18446744073709551616.0},
       }) {
    JsonTextReader reader(R"({"a":[)" + c.text + R"(,7],"b":"x"})");
    std::vector<double> a;
    std::string b;
    readField(reader.archive(), "a", a);
    readField(reader.archive(), "b", b);
    ASSERT_EQ(a.size(), 2U) << c.text;
    EXPECT_EQ(a[0], c.value) << c.text;
    EXPECT_EQ(std::signbit(a[0]), std::signbit(c.value)) << c.text;
    EXPECT_EQ(a[1], 7.0);
    EXPECT_EQ(b, "x");
  }
}

TEST(CompactJsonTest, IntegersInTheirRangesStayIntegers) {
  JsonTextReader reader(R"({"a":-9223372036854775808,"b":18446744073709551615,"c":-9223372036854775809})");
  std::int64_t a = 0;
  std::uint64_t b = 0;
  double c = 0;
  readField(reader.archive(), "a", a);
  readField(reader.archive(), "b", b);
  readField(reader.archive(), "c", c);
  EXPECT_EQ(a, std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(b, std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(c, -9223372036854775809.0);
}

TEST(CompactJsonTest, NumberBeyondTheDoubleRangeIsRefused) {
  EXPECT_EQ(checkJsonText(R"({"a":1.8e308})"), "Number too big to be stored in double. (offset 5)");
  EXPECT_EQ(checkJsonText(R"({"a":NaN,"b":-Infinity})"), std::nullopt);
}

TEST(CompactJsonTest, ReaderRefusesWhatCannotBeRead) {
  EXPECT_THROW(JsonTextReader("{\"a\":"), cereal::Exception);
  EXPECT_THROW(JsonTextReader(std::string(1000, '{')), cereal::Exception);
  try {
    JsonTextReader reader("42");
    FAIL();
  } catch (const cereal::RapidJSONException& e) {
    EXPECT_STREQ(e.what(), "rapidjson internal assertion failure: IsObject()");
  }
  JsonTextReader reader(R"({"a":"b"})");
  std::string value;
  readField(reader.archive(), "a", value);
  EXPECT_EQ(value, "b");
}

}  // namespace
}  // namespace vadiz::meta
