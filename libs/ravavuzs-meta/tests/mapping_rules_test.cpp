// Variants tried in order, maps of every flavour, named choices, optional
// tolerance and the archive cursor the optional rule stands on.

#include "vadiz/meta/json_archive.h"

#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "test_records.h"
#include "vadiz/meta/compact_json.h"
#include "vadiz/meta/json_body.h"

namespace vadiz::meta::testing {
namespace {

const std::string kAssert = "rapidjson internal assertion failure: ";

// Reads the value of key "v" of `text` into a T through the plain-field step.
template <class T>
T readPlain(const std::string& text) {
  JsonTextReader reader(text);
  T value{};
  readField(reader.archive(), "v", value);
  return value;
}

template <class T>
std::string failureOf(const std::string& text) {
  try {
    readPlain<T>(text);
  } catch (const StructCerealizationError& e) {
    return e.what();
  }
  return "read without error";
}

// ---- variants --------------------------------------------------------------

using Loose = std::variant<std::monostate, std::int64_t, double, std::string, std::map<std::string, std::int64_t>,
                           std::vector<std::int64_t>>;

TEST(VariantTest, TakesTheFirstAlternativeThatReads) {
  struct Case {
    std::string value;
    Loose expected;
  };
  for (const Case& c : {
           Case{"null", std::monostate{}},
           Case{"7", std::int64_t{7}},
           Case{"7.0", 7.0},  // not an integer kind: the double reads
           Case{"9223372036854775808", 9223372036854775808.0},
           Case{R"("abc")", std::string("abc")},
           Case{R"({"b":2,"a":1,"b":3})", std::map<std::string, std::int64_t>{{"a", 1}, {"b", 2}}},
           Case{"[1,2]", std::vector<std::int64_t>{1, 2}},
           Case{"[]", std::vector<std::int64_t>{}},
       }) {
    EXPECT_EQ(readPlain<Loose>(R"({"v":)" + c.value + "}"), c.expected) << c.value;
  }
}

TEST(VariantTest, NoAlternativeOrNoKeyFailsWithTheVariantText) {
  for (const std::string text : {R"({"v":true})", R"({"v":{"a":"x"}})", R"({"v":[1,"x"]})", R"({"w":1})"}) {
    EXPECT_EQ(failureOf<Loose>(text), kNoValidVariantText) << text;
  }
}

// The first alternative enters the object and fails inside it (a required key
// is missing); the second must see the same element, also inside an array.
using RecordOrLabels = std::variant<Inner, std::map<std::string, std::string>>;

TEST(VariantTest, EveryAttemptStartsFromTheSameValue) {
  JsonTextReader reader(R"({"v":[{"label":"x"},{"id":1},{"label":"y","extra":"z"}],"after":"ok"})");
  std::vector<RecordOrLabels> list;
  std::string after;
  readField(reader.archive(), "v", list);
  readField(reader.archive(), "after", after);
  ASSERT_EQ(list.size(), 3U);
  EXPECT_EQ(list[0], (RecordOrLabels{std::map<std::string, std::string>{{"label", "x"}}}));
  EXPECT_EQ(list[1], (RecordOrLabels{Inner{1, std::nullopt}}));
  EXPECT_EQ(list[2], (RecordOrLabels{std::map<std::string, std::string>{{"extra", "z"}, {"label", "y"}}}));
  EXPECT_EQ(after, "ok");
}

struct WithVariants {
  std::optional<Loose> maybe;
  std::string after;
};
void loadJson(JsonInputArchive& ar, WithVariants& r) {
  readField(ar, "maybe", r.maybe);
  readField(ar, "after", r.after);
}

TEST(VariantTest, AnOptionalVariantWithoutAReadableAlternativeIsEmpty) {
  JsonTextReader reader(R"({"maybe":[1,{"deep":true}],"after":"ok"})");
  WithVariants r;
  r.maybe.emplace(std::in_place_type<std::int64_t>, 5);
  loadJson(reader.archive(), r);
  EXPECT_EQ(r.maybe, std::nullopt);
  EXPECT_EQ(r.after, "ok");
}

struct VariantHolder {
  Loose v;
};
void saveJson(JsonOutputArchive& ar, const VariantHolder& r) { writeField(ar, "v", r.v); }

TEST(VariantTest, WritesTheAlternativeAloneAndNothingAsNull) {
  EXPECT_EQ(toCompactJson(VariantHolder{std::monostate{}}), R"({"v":null})");
  EXPECT_EQ(toCompactJson(VariantHolder{std::int64_t{-3}}), R"({"v":-3})");
  EXPECT_EQ(toCompactJson(VariantHolder{2.0}), R"({"v":2.0})");
  EXPECT_EQ(toCompactJson(VariantHolder{std::string("x")}), R"({"v":"x"})");
  EXPECT_EQ(toCompactJson(VariantHolder{std::map<std::string, std::int64_t>{{"b", 1}, {"a", 2}}}),
            R"({"v":{"a":2,"b":1}})");
  EXPECT_EQ(toCompactJson(VariantHolder{std::vector<std::int64_t>{}}), R"({"v":[]})");
}

// ---- maps --------------------------------------------------------------------

TEST(MapTest, UnorderedMapsReadAndRefuseArraysWithTheirOwnText) {
  using Table = std::unordered_map<std::string, std::int32_t>;
  EXPECT_EQ(readPlain<Table>(R"({"v":{}})"), (Table{}));
  EXPECT_EQ(readPlain<Table>(R"({"v":{"a":1,"b":2,"a":3}})"), (Table{{"a", 1}, {"b", 2}}));
  EXPECT_EQ(failureOf<Table>(R"({"v":[]})"), kNotAnUnorderedMapText);
  EXPECT_EQ(failureOf<Table>(R"({"v":[{"a":1}]})"), kNotAnUnorderedMapText);
  EXPECT_EQ((failureOf<std::map<std::string, std::int32_t>>(R"({"v":[]})")), kNotAMapText);
  EXPECT_EQ(failureOf<Table>(R"({"v":{"a":"1"}})"), kAssert + "data_.f.flags & kIntFlag");
}

// Records what the call core's assertion sink logs while it lives.
class AssertionLog {
public:
  AssertionLog() : m_previous(spdlog::default_logger()), m_sink(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(64)) {
    spdlog::set_default_logger(std::make_shared<spdlog::logger>("assertions", m_sink));
  }
  ~AssertionLog() { spdlog::set_default_logger(m_previous); }
  std::size_t count(const std::string& text) const {
    std::size_t n = 0;
    for (const auto& line : m_sink->last_formatted()) n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
  }

private:
  std::shared_ptr<spdlog::logger> m_previous;
  std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> m_sink;
};

TEST(MapTest, IntegerKeysAreReadFromTheLeadingDigitsAndReportedPerMember) {
  AssertionLog log;
  const auto map = readPlain<std::map<std::int32_t, std::string>>(R"({"v":{"12":"a","-3x":"b","x":"c","+4":"d"}})");
  EXPECT_EQ(map, (std::map<std::int32_t, std::string>{{-3, "b"}, {0, "c"}, {4, "d"}, {12, "a"}}));
  EXPECT_EQ(log.count("Deserializing a map with integer keys from JSON is not practical but needs to be compilable"),
            4U);

  const auto table = readPlain<std::unordered_map<std::int64_t, bool>>(R"({"v":{"7":true}})");
  EXPECT_EQ(table, (std::unordered_map<std::int64_t, bool>{{7, true}}));
  EXPECT_EQ(log.count("Deserializing an unordered map with integer keys"), 1U);
}

struct IntegerKeyed {
  std::map<std::int32_t, std::string> byNumber;
};
void saveJson(JsonOutputArchive& ar, const IntegerKeyed& r) { writeField(ar, "byNumber", r.byNumber); }

TEST(MapTest, IntegerKeysAreWrittenAsDecimalNames) {
  EXPECT_EQ(toCompactJson(IntegerKeyed{{{-1, "a"}, {20, "b"}}}), R"({"byNumber":{"-1":"a","20":"b"}})");
}

// ---- named choices -------------------------------------------------------------

struct Alpha {
  std::optional<std::int32_t> size;
  std::optional<std::vector<std::string>> names;
  bool operator==(const Alpha&) const = default;
};
void loadJson(JsonInputArchive& ar, Alpha& r) {
  r = Alpha{};
  readField(ar, "size", r.size);
  readField(ar, "names", r.names);
}
void saveJson(JsonOutputArchive& ar, const Alpha& r) {
  writeField(ar, "size", r.size);
  writeField(ar, "names", r.names);
}

struct Beta {
  std::int64_t id = 0;  // required
  bool operator==(const Beta&) const = default;
};
void loadJson(JsonInputArchive& ar, Beta& r) { readField(ar, "id", r.id); }
void saveJson(JsonOutputArchive& ar, const Beta& r) { writeField(ar, "id", r.id); }

struct Unknown {
  std::string name;
  bool operator==(const Unknown&) const = default;
};

using Choice = std::variant<Alpha, Beta, Unknown>;
constexpr NamedVariantTags<Choice> kChoiceTags{{"ALPHA", "BETA", ""}};

struct ChoiceHolder {
  Choice value{std::in_place_type<Unknown>};
};
void loadJson(JsonInputArchive& ar, ChoiceHolder& r) { readNamedVariant(ar, r.value, kChoiceTags, "name", "config"); }
void saveJson(JsonOutputArchive& ar, const ChoiceHolder& r) {
  writeNamedVariant(ar, r.value, kChoiceTags, "name", "config");
}

struct ChoiceCase {
  std::string text;
  std::optional<Choice> expected;  // nullopt: the read fails with `failure`
  std::string failure;
};

class NamedVariantTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(NamedVariantTest, ReadsByTheNameTag) {
  const ChoiceCase& c = GetParam();
  JsonTextReader reader(c.text);
  ChoiceHolder holder;
  holder.value = Beta{99};  // nothing of an earlier value survives a read
  if (!c.expected) {
    try {
      loadJson(reader.archive(), holder);
      FAIL() << "read without error: " << c.text;
    } catch (const StructCerealizationError& e) {
      EXPECT_EQ(std::string(e.what()), c.failure) << c.text;
    }
    return;
  }
  loadJson(reader.archive(), holder);
  EXPECT_EQ(holder.value, *c.expected) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NamedVariantTest,
    ::testing::Values(
        ChoiceCase{R"({"name":"ALPHA","config":{}})", Choice{Alpha{}}, ""},
        ChoiceCase{R"({"config":{"size":512,"names":["a",2]},"name":"ALPHA"})", Choice{Alpha{512, std::nullopt}}, ""},
        ChoiceCase{R"({"name":"ALPHA","config":{"size":512.0,"names":[]}})",
                   Choice{Alpha{std::nullopt, std::vector<std::string>{}}}, ""},
        ChoiceCase{R"({"name":"ALPHA","config":[]})", Choice{Alpha{}}, ""},
        ChoiceCase{R"({"name":"BETA","config":{"id":4},"more":1})", Choice{Beta{4}}, ""},
        ChoiceCase{R"({"name":"alpha","config":{"size":1}})", Choice{Unknown{"alpha"}}, ""},
        ChoiceCase{R"({"name":"GAMMA"})", Choice{Unknown{"GAMMA"}}, ""},
        ChoiceCase{R"({"name":"GAMMA","config":7})", Choice{Unknown{"GAMMA"}}, ""},
        ChoiceCase{R"({"name":"ALPHA"})", std::nullopt, "JSON Parsing failed - provided NVP (config) not found"},
        ChoiceCase{R"({"config":{}})", std::nullopt, "JSON Parsing failed - provided NVP (name) not found"},
        ChoiceCase{R"({"name":1,"config":{}})", std::nullopt, kAssert + "IsString()"},
        ChoiceCase{R"({"name":"ALPHA","config":7})", std::nullopt, kAssert + "IsObject()"},
        ChoiceCase{R"({"name":"BETA","config":{}})", std::nullopt,
                   "JSON Parsing failed - provided NVP (id) not found"}));

TEST(NamedVariantWriteTest, WritesTagThenValueAndNothingForUnknown) {
  EXPECT_EQ(toCompactJson(ChoiceHolder{Alpha{}}), R"({"name":"ALPHA","config":{}})");
  EXPECT_EQ(toCompactJson(ChoiceHolder{Alpha{1, std::vector<std::string>{"x"}}}),
            R"({"name":"ALPHA","config":{"size":1,"names":["x"]}})");
  EXPECT_EQ(toCompactJson(ChoiceHolder{Beta{3}}), R"({"name":"BETA","config":{"id":3}})");
  EXPECT_EQ(toCompactJson(ChoiceHolder{Unknown{"X"}}), "{}");
  EXPECT_EQ(kChoiceTags.tagOf(1), "BETA");
  EXPECT_EQ(kChoiceTags.tagOf(2), std::nullopt);
  Choice choice = Unknown{"x"};
  EXPECT_TRUE(emplaceNamedAlternative(kChoiceTags, "ALPHA", choice));
  EXPECT_EQ(choice, Choice{Alpha{}});
  EXPECT_FALSE(emplaceNamedAlternative(kChoiceTags, "", choice));
  EXPECT_FALSE(emplaceNamedAlternative(kChoiceTags, "Alpha", choice));
}

// ---- optional values -------------------------------------------------------------

struct OnlyOptional {
  std::optional<std::string> a;
  std::optional<std::int32_t> b;
  bool operator==(const OnlyOptional&) const = default;
};
void loadJson(JsonInputArchive& ar, OnlyOptional& r) {
  readField(ar, "a", r.a);
  readField(ar, "b", r.b);
}

struct Holder {
  std::optional<OnlyOptional> loose;
  std::optional<Inner> strict;
  std::optional<double> number;
  std::string after;
};
void loadJson(JsonInputArchive& ar, Holder& r) {
  readField(ar, "loose", r.loose);
  readField(ar, "strict", r.strict);
  readField(ar, "number", r.number);
  readField(ar, "after", r.after);
}

TEST(OptionalTest, NestedRecordsByTheKindOfTheirValue) {
  struct Case {
    std::string members;
    std::optional<OnlyOptional> loose;
    std::optional<Inner> strict;
  };
  for (const Case& c : {
           Case{R"("loose":[],"strict":null)", OnlyOptional{}, std::nullopt},
           Case{R"("loose":"x","strict":5)", std::nullopt, std::nullopt},
           Case{R"("loose":{"a":"y","b":"z"},"strict":{"id":2,"label":3})", OnlyOptional{"y", std::nullopt},
                Inner{2, std::nullopt}},
           Case{R"("strict":true,"loose":false)", std::nullopt, std::nullopt},
       }) {
    JsonTextReader reader("{" + c.members + R"(,"after":"ok"})");
    Holder r;
    r.loose = OnlyOptional{"held", 1};
    r.strict = Inner{1, "held"};
    loadJson(reader.archive(), r);
    EXPECT_EQ(r.loose, c.loose) << c.members;
    EXPECT_EQ(r.strict, c.strict) << c.members;
    EXPECT_EQ(r.after, "ok") << c.members;
  }
}

TEST(OptionalTest, APresentNestedRecordMissingARequiredKeyFailsTheWholeRead) {
  for (const std::string members : {R"("strict":{})", R"("strict":[])", R"("strict":{"id":"1"})"}) {
    JsonTextReader reader("{" + members + R"(,"after":"ok"})");
    Holder r;
    EXPECT_THROW(loadJson(reader.archive(), r), StructCerealizationError) << members;
  }
}

TEST(OptionalTest, NumbersOfEveryFormReadAsDoubles) {
  for (const auto& [text, value] : std::vector<std::pair<std::string, double>>{
           {"7", 7.0}, {"-7", -7.0}, {"18446744073709551615", 18446744073709551615.0}, {"1e3", 1000.0}}) {
    JsonTextReader reader(R"({"number":)" + text + R"(,"after":"ok"})");
    Holder r;
    loadJson(reader.archive(), r);
    EXPECT_EQ(r.number, value) << text;
  }
}

// ---- numbers and texts written ------------------------------------------------------

struct Numbers {
  float f = 0;
  double d = 0;
  std::string s;
};
void saveJson(JsonOutputArchive& ar, const Numbers& r) {
  writeField(ar, "f", r.f);
  writeField(ar, "d", r.d);
  writeField(ar, "s", r.s);
}

TEST(WriteTest, NumbersAndEscapesAsTheWireExpects) {
  EXPECT_EQ(toCompactJson(Numbers{0.1F, 2.0, "a\"b\\c/\x01\n\xc3\xa9"}),
            "{\"f\":0.10000000149011612,\"d\":2.0,\"s\":\"a\\\"b\\\\c/\\u0001\\n\xc3\xa9\"}");
  EXPECT_EQ(toCompactJson(Numbers{-0.0F, 1e21, ""}), R"({"f":-0.0,"d":1e21,"s":""})");
  EXPECT_EQ(toCompactJson(Numbers{std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<double>::infinity(), ""}),
            R"({"f":NaN,"d":Infinity,"s":""})");
}

// ---- the archive cursor -----------------------------------------------------------

TEST(ArchiveCursorTest, FindsMembersWithoutMovingAndRewinds) {
  JsonTextReader reader(R"({"a":1,"b":{"c":[1,2]},"a":3,"d":"x"})");
  auto& ar = reader.archive();
  ASSERT_NE(findMember(ar, "d"), nullptr);
  EXPECT_STREQ(findMember(ar, "d")->GetString(), "x");
  EXPECT_EQ(findMember(ar, "A"), nullptr);
  EXPECT_EQ(findMember(ar, "c"), nullptr);  // only the current object
  EXPECT_EQ(findMember(ar, "a")->GetInt(), 1);
  EXPECT_STREQ(ar.getNodeName(), "a");  // nothing moved

  // Two nodes deep, then back: the parents do not move on.
  const ArchivePosition start = archivePosition(ar);
  ar.setNextName("b");
  ar.startNode();
  ar.setNextName("c");
  ar.startNode();
  EXPECT_TRUE(currentNode(ar).IsArray());
  EXPECT_EQ(findMember(ar, "c"), nullptr);  // an array has no members
  rewindArchive(ar, start);
  EXPECT_STREQ(ar.getNodeName(), "a");
  std::int64_t a = 0;
  std::string d;
  readField(ar, "a", a);
  readField(ar, "d", d);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(d, "x");
}

TEST(JsonBodyTest, ReadsFromAParsedBodyAndRefusesScalarRoots) {
  JsonBody body(R"({"v":[1,2,3]})");
  EXPECT_TRUE(body.document().IsObject());
  JsonTextReader reader(std::move(body));
  std::vector<std::int32_t> v;
  readField(reader.archive(), "v", v);
  EXPECT_EQ(v, (std::vector<std::int32_t>{1, 2, 3}));

  for (const std::string scalar : {"42", R"("x")", "null", "true"}) {
    try {
      JsonTextReader refused(scalar);
      FAIL() << scalar;
    } catch (const cereal::RapidJSONException& e) {
      EXPECT_EQ(std::string(e.what()), kAssert + "IsObject()") << scalar;
    }
  }
  JsonTextReader array("[1]");
  std::int32_t missing = 0;
  try {
    readField(array.archive(), "v", missing);
    FAIL();
  } catch (const StructCerealizationError& e) {
    EXPECT_STREQ(e.what(), "JSON Parsing failed - provided NVP (v) not found");
  }
}

}  // namespace
}  // namespace vadiz::meta::testing
