// Reading and writing records field by field: kinds, presence, failures.

#include "vadiz/meta/json_archive.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "test_records.h"
#include "vadiz/meta/compact_json.h"

namespace vadiz::meta::testing {
namespace {

using Members = std::vector<std::pair<std::string, std::string>>;

// A document that reads without error; each test replaces or drops members.
Members validMembers() {
  return {
      {"text", R"("hello")"},
      {"big", "9223372036854775807"},
      {"medium", "-2147483648"},
      {"unsignedMedium", "4294967295"},
      {"tiny", "300"},
      {"flag", "true"},
      {"ratio", "1"},
      {"color", R"("DARK_BLUE")"},
      {"names", R"(["a","b"])"},
      {"state", R"({"hand":"1","a":"x"})"},
      {"byColor", R"({"GREEN":["RED"],"RED":[]})"},
      {"inner", R"({"id":7,"label":"seven"})"},
      {"inners", R"([{"id":1},{"id":2,"label":"two"}])"},
  };
}

std::string documentOf(const Members& members) {
  std::string text = "{";
  for (const auto& [key, value] : members) {
    if (text.size() > 1) text += ",";
    text += "\"" + key + "\":" + value;
  }
  return text + "}";
}

Members with(Members members, const std::string& key, std::optional<std::string> value) {
  for (auto it = members.begin(); it != members.end(); ++it) {
    if (it->first == key) {
      if (value) {
        it->second = *value;
      } else {
        members.erase(it);
      }
      return members;
    }
  }
  if (value) members.emplace_back(key, *value);
  return members;
}

Everything read(const std::string& text) {
  JsonTextReader reader(text);
  Everything record;
  loadJson(reader.archive(), record);
  return record;
}

TEST(JsonArchiveTest, ReadsEveryKindOfField) {
  const Everything r = read(documentOf(validMembers()));
  EXPECT_EQ(r.text, "hello");
  EXPECT_EQ(r.big, 9223372036854775807LL);
  EXPECT_EQ(r.medium, -2147483647 - 1);
  EXPECT_EQ(r.unsignedMedium, 4294967295U);
  EXPECT_EQ(r.tiny, 44);  // only the low 8 bits of 300 remain
  EXPECT_TRUE(r.flag);
  EXPECT_FLOAT_EQ(r.ratio, 1.0F);
  EXPECT_EQ(r.color, Color::DARK_BLUE);
  EXPECT_EQ(r.names, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(r.state, (std::map<std::string, std::string>{{"a", "x"}, {"hand", "1"}}));
  EXPECT_EQ(r.byColor, (std::map<Color, std::vector<Color>>{{Color::RED, {}}, {Color::GREEN, {Color::RED}}}));
  EXPECT_EQ(r.inner, (Inner{7, "seven"}));
  EXPECT_EQ(r.inners, (std::vector<Inner>{{1, std::nullopt}, {2, "two"}}));
  EXPECT_FALSE(r.maybeFlag || r.maybeTiny || r.maybeMedium || r.maybeBig || r.maybeText || r.maybeNames ||
               r.maybeInner || r.maybeCodes || r.maybeColor);
}

TEST(JsonArchiveTest, KeysAreFoundInAnyOrderAndUnknownKeysAreIgnored) {
  Members members = validMembers();
  std::reverse(members.begin(), members.end());
  members.insert(members.begin() + 3, {"unknown", R"({"deep":[1,{"x":null}]})"});
  members.emplace_back("maybeText", R"("late")");
  const Everything r = read(documentOf(members));
  EXPECT_EQ(r, [] {
    Everything expected = read(documentOf(validMembers()));
    expected.maybeText = "late";
    return expected;
  }());
}

struct RequiredFailure {
  std::string key;
  std::optional<std::string> value;  // nullopt: the key is left out
  std::string message;
};

class RequiredFieldTest : public ::testing::TestWithParam<RequiredFailure> {};

TEST_P(RequiredFieldTest, FailsTheRecordWithTheLibraryText) {
  const RequiredFailure& c = GetParam();
  const std::string text = documentOf(with(validMembers(), c.key, c.value));
  try {
    read(text);
    FAIL() << "read without error: " << text;
  } catch (const StructCerealizationError& e) {
    EXPECT_EQ(std::string(e.what()), c.message) << text;
  }
}

const std::string kAssert = "rapidjson internal assertion failure: ";

INSTANTIATE_TEST_SUITE_P(
    Kinds, RequiredFieldTest,
    ::testing::Values(
        RequiredFailure{"text", std::nullopt, "JSON Parsing failed - provided NVP (text) not found"},
        RequiredFailure{"inners", std::nullopt, "JSON Parsing failed - provided NVP (inners) not found"},
        RequiredFailure{"text", "5", kAssert + "IsString()"}, RequiredFailure{"text", "null", kAssert + "IsString()"},
        RequiredFailure{"big", R"("1")", kAssert + "data_.f.flags & kInt64Flag"},
        RequiredFailure{"big", "1.5", kAssert + "data_.f.flags & kInt64Flag"},
        RequiredFailure{"big", "18446744073709551615", kAssert + "data_.f.flags & kInt64Flag"},
        RequiredFailure{"big", "1e300", kAssert + "data_.f.flags & kInt64Flag"},
        RequiredFailure{"medium", "2147483648", kAssert + "data_.f.flags & kIntFlag"},
        RequiredFailure{"unsignedMedium", "-1", kAssert + "data_.f.flags & kUintFlag"},
        RequiredFailure{"tiny", "2147483648", kAssert + "data_.f.flags & kIntFlag"},
        RequiredFailure{"flag", "1", kAssert + "IsBool()"},
        RequiredFailure{"ratio", R"("0.5")", kAssert + "IsNumber()"},
        RequiredFailure{"color", "1", kAssert + "IsString()"},
        RequiredFailure{"names", R"("a")", kAssert + "IsArray()"},
        RequiredFailure{"names", R"({"a":"b"})", kAssert + "IsArray()"},
        RequiredFailure{"names", R"(["a",1])", kAssert + "IsString()"},
        RequiredFailure{"state", "[]", "JSON Parsing error - not a map"},
        RequiredFailure{"state", R"("x")", kAssert + "IsObject()"},
        RequiredFailure{"state", R"({"hand":1})", kAssert + "IsString()"},
        RequiredFailure{"byColor", R"({"RED":"GREEN"})", kAssert + "IsArray()"},
        RequiredFailure{"inner", "5", kAssert + "IsObject()"},
        RequiredFailure{"inner", "[]", "JSON Parsing failed - provided NVP (id) not found"},
        RequiredFailure{"inner", "{}", "JSON Parsing failed - provided NVP (id) not found"},
        RequiredFailure{"inner", R"({"id":"7"})", kAssert + "data_.f.flags & kInt64Flag"},
        RequiredFailure{"inners", "[5]", kAssert + "IsObject()"},
        RequiredFailure{"inners", R"([{"id":1},[]])", "JSON Parsing failed - provided NVP (id) not found"},
        // The error of a nested record passes through the enclosing optional.
        RequiredFailure{"maybeInner", R"({"label":"x"})", "JSON Parsing failed - provided NVP (id) not found"},
        RequiredFailure{"maybeInner", "[]", "JSON Parsing failed - provided NVP (id) not found"}));

struct OptionalCase {
  std::string key;
  std::string value;
};

class OptionalFieldTest : public ::testing::TestWithParam<OptionalCase> {};

// An unreadable optional is left empty, and everything around it, including
// members after it, still reads as if it were absent.
TEST_P(OptionalFieldTest, UnreadableValueLeavesItEmpty) {
  const OptionalCase& c = GetParam();
  Members members = validMembers();
  members.emplace_back(c.key, c.value);
  members.emplace_back("maybeColor", R"("GREEN")");
  Everything expected = read(documentOf(validMembers()));
  expected.maybeColor = Color::GREEN;
  EXPECT_EQ(read(documentOf(members)), expected) << documentOf(members);
}

INSTANTIATE_TEST_SUITE_P(Kinds, OptionalFieldTest,
                         ::testing::Values(OptionalCase{"maybeFlag", "1"}, OptionalCase{"maybeFlag", "null"},
                                           OptionalCase{"maybeTiny", R"("1")"}, OptionalCase{"maybeMedium", "1.5"},
                                           OptionalCase{"maybeBig", R"("1")"}, OptionalCase{"maybeText", "5"},
                                           OptionalCase{"maybeNames", R"("a")"},
                                           OptionalCase{"maybeNames", R"(["a",["b"],1])"},
                                           OptionalCase{"maybeInner", "5"}, OptionalCase{"maybeCodes", "[]"},
                                           OptionalCase{"maybeCodes", R"({"a":1,"b":"x","c":3})"},
                                           OptionalCase{"maybeCodes", R"({"a":{"b":[1]}})"}));

TEST(JsonArchiveTest, OptionalsHoldWhatIsPresent) {
  Members members = validMembers();
  members.emplace_back("maybeFlag", "false");
  members.emplace_back("maybeTiny", "-1");
  members.emplace_back("maybeMedium", "0");
  members.emplace_back("maybeBig", "-9223372036854775808");
  members.emplace_back("maybeText", R"("")");
  members.emplace_back("maybeNames", "[]");
  members.emplace_back("maybeInner", R"({"id":3})");
  members.emplace_back("maybeCodes", "{}");
  members.emplace_back("maybeColor", R"("green")");  // unknown text: a present UNKNOWN
  const Everything r = read(documentOf(members));
  EXPECT_EQ(r.maybeFlag, false);
  EXPECT_EQ(r.maybeTiny, -1);
  EXPECT_EQ(r.maybeMedium, 0);
  EXPECT_EQ(r.maybeBig, -9223372036854775807LL - 1);
  EXPECT_EQ(r.maybeText, "");
  EXPECT_EQ(r.maybeNames, std::vector<std::string>{});
  EXPECT_EQ(r.maybeInner, (Inner{3, std::nullopt}));
  EXPECT_EQ(r.maybeCodes, (std::map<std::string, std::int32_t>{}));
  EXPECT_EQ(r.maybeColor, Color::UNKNOWN);
}

TEST(JsonArchiveTest, MapTakesMembersInDocumentOrderAndTheFirstOfEqualNamesWins) {
  Members members = with(validMembers(), "state", R"({"z":"1","a":"2","z":"3"})");
  members = with(members, "byColor", R"({"BLUE":["RED"],"PINK":["GREEN"],"GREEN":["NOPE"]})");
  const Everything r = read(documentOf(members));
  EXPECT_EQ(r.state, (std::map<std::string, std::string>{{"a", "2"}, {"z", "1"}}));
  // Unknown key texts read as UNKNOWN, so the first of them wins too.
  EXPECT_EQ(r.byColor,
            (std::map<Color, std::vector<Color>>{{Color::UNKNOWN, {Color::RED}}, {Color::GREEN, {Color::UNKNOWN}}}));
}

TEST(JsonArchiveTest, WritesCompactlyWithEmptyOptionalsLeftOut) {
  Everything r;
  r.text = "a \"quoted\" text";
  r.big = -5;
  r.tiny = -1;
  r.ratio = 0.05F;
  r.color = static_cast<Color>(200);
  r.state = {{"b", "2"}, {"a", "1"}};
  r.byColor = {{Color::GREEN, {Color::RED, Color::DARK_BLUE}}};
  r.inners = {Inner{1, std::nullopt}};
  r.maybeNames = std::vector<std::string>{};
  r.maybeInner = Inner{2, "x"};
  EXPECT_EQ(toCompactJson(r),
            R"({"text":"a \"quoted\" text","big":-5,"medium":0,"unsignedMedium":0,"tiny":-1,"flag":false,)"
            R"("ratio":0.05000000074505806,"color":"UNKNOWN","names":[],"state":{"a":"1","b":"2"},)"
            R"("byColor":{"GREEN":["RED","DARK_BLUE"]},"inner":{"id":0},"inners":[{"id":1}],)"
            R"("maybeNames":[],"maybeInner":{"id":2,"label":"x"}})");
}

TEST(JsonArchiveTest, WhatIsWrittenReadsBackEqual) {
  Members members = validMembers();
  members.emplace_back("maybeTiny", "-7");
  members.emplace_back("maybeCodes", R"({"x":-3,"y":4})");
  members.emplace_back("maybeColor", R"("RED")");
  const Everything original = read(documentOf(members));
  EXPECT_EQ(read(toCompactJson(original)), original);
}

TEST(JsonArchiveTest, RecordWithNothingToWriteIsAnEmptyObject) {
  EXPECT_EQ(toCompactJson(Empty{}), "{}");
}

}  // namespace
}  // namespace vadiz::meta::testing
