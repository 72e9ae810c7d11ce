#include "vadiz/participant_key.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <unordered_set>

#include "test_support/log_capture.h"

namespace vadiz {
namespace {

using ::testing::HasSubstr;
using ::testing::SizeIs;

ParticipantKeyInternal user(std::int64_t id, std::int8_t device = 0) { return {id, ParticipantType::USER, device}; }
ParticipantKeyInternal group(std::int64_t id, std::int8_t device = 0) { return {id, ParticipantType::GROUP, device}; }

struct TokenCase {
    std::string token;
    std::optional<ParticipantKeyInternal> expected;
};

class ParticipantTokenParse : public ::testing::TestWithParam<TokenCase> {};

TEST_P(ParticipantTokenParse, ReadsTheTokenOrRefusesIt) {
    test_support::LogCapture log{spdlog::level::trace};
    EXPECT_EQ(parseParticipantKeyInternal(GetParam().token), GetParam().expected);
    // Wire input never reaches the part readers' precondition checks.
    EXPECT_THAT(log.texts(spdlog::level::critical), SizeIs(0));
}

INSTANTIATE_TEST_SUITE_P(
    Accepted, ParticipantTokenParse,
    ::testing::Values(TokenCase{"", ParticipantKeyInternal{}}, TokenCase{"u42", user(42)}, TokenCase{"g7", group(7)},
                      TokenCase{"42", user(42)}, TokenCase{"u42:d3", user(42, 3)}, TokenCase{"d3:u42", user(42, 3)},
                      TokenCase{"u1:u2", user(2)}, TokenCase{"u42:d1:d2", user(42, 2)}, TokenCase{"u42:", user(42)},
                      TokenCase{"u-5", user(-5)}, TokenCase{"u42:d-1", user(42, -1)}, TokenCase{"u42:d0", user(42)},
                      TokenCase{"u42:d127", user(42, 127)}, TokenCase{"u42:d-128", user(42, -128)},
                      TokenCase{"u 42", user(42)}, TokenCase{"u+42", user(42)},
                      TokenCase{"u9223372036854775807", user(INT64_MAX)},
                      TokenCase{"u-9223372036854775808", user(INT64_MIN)}, TokenCase{"g7:u42", user(42)},
                      TokenCase{"d5", ParticipantKeyInternal{0, ParticipantType::UNKNOWN, 5}}));

INSTANTIATE_TEST_SUITE_P(
    Refused, ParticipantTokenParse,
    ::testing::Values(TokenCase{"u", std::nullopt}, TokenCase{"d", std::nullopt}, TokenCase{"u42::d1", std::nullopt},
                      TokenCase{":u42", std::nullopt}, TokenCase{":", std::nullopt}, TokenCase{"x1", std::nullopt},
                      TokenCase{"u42:x", std::nullopt}, TokenCase{"u12x", std::nullopt},
                      TokenCase{"u42:d1a", std::nullopt}, TokenCase{"d128", std::nullopt},
                      TokenCase{"d-129", std::nullopt}, TokenCase{"u99999999999999999999", std::nullopt},
                      TokenCase{"u9223372036854775808", std::nullopt}, TokenCase{"u42-d3", std::nullopt},
                      TokenCase{"?42", std::nullopt}, TokenCase{"\xC3\xA9" "42", std::nullopt},
                      TokenCase{"u42 ", std::nullopt}, TokenCase{"U42", std::nullopt}, TokenCase{"u-", std::nullopt},
                      TokenCase{"u42:s", std::nullopt}, TokenCase{std::string("u4\0002", 4), std::nullopt}));

TEST(ParticipantToken, NumberEndsAtThePartNotAtTheTextInMemory) {
    const std::string backing = "u42:d3";
    // A view of "u4" must read 4, even though "2" follows in memory.
    EXPECT_EQ(parseParticipantKeyInternal(std::string_view(backing).substr(0, 2)), user(4));
    EXPECT_EQ(parseParticipantKeyInternal(std::string_view(backing).substr(0, 5)), std::nullopt);  // "u42:d"
}

TEST(ParticipantToken, WriterForms) {
    struct Case {
        ParticipantKeyInternal key;
        bool dash;
        std::string token;
    };
    const Case cases[] = {
        {user(42), false, "u42"},
        {group(7), false, "g7"},
        {user(42, 3), false, "u42:d3"},
        {user(42, 3), true, "u42-d3"},
        {user(42, -1), false, "u42:d-1"},
        {user(-5), false, "u-5"},
        {ParticipantKeyInternal{9, ParticipantType::UNKNOWN, 0}, false, "?9"},
        {ParticipantKeyInternal{9, static_cast<ParticipantType>(7), 1}, false, "?9:d1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toParticipantToken(c.key, c.dash), c.token);
    }
}

TEST(ParticipantToken, ColonFormReadsBackForEveryDevice) {
    for (int device = -128; device <= 127; ++device) {
        for (const auto& key : {user(42, static_cast<std::int8_t>(device)), group(-7, static_cast<std::int8_t>(device)),
                                user(INT64_MIN, static_cast<std::int8_t>(device))}) {
            EXPECT_EQ(parseParticipantKeyInternal(toParticipantToken(key, false)), key) << toParticipantToken(key);
        }
    }
    EXPECT_EQ(parseParticipantKeyInternal(toParticipantToken(user(42, 3), true)), std::nullopt);
    EXPECT_EQ(parseParticipantKeyInternal(toParticipantToken({42, ParticipantType::UNKNOWN, 0})), std::nullopt);
}

TEST(ParticipantToken, PartReadersLeaveTheKeyAloneOnFailure) {
    ParticipantKeyInternal key = user(5, 2);
    EXPECT_FALSE(parseUGToken("u12x", key));
    EXPECT_FALSE(parseDToken("d300", key));
    EXPECT_EQ(key, user(5, 2));
    EXPECT_TRUE(parseUGToken("g9", key));
    EXPECT_EQ(key, group(9, 2));
    EXPECT_TRUE(parseDToken("d0", key));
    EXPECT_EQ(key, group(9, 0));
}

TEST(ParticipantToken, PartReadersReportABypassedDispatch) {
    test_support::LogCapture log{spdlog::level::trace};
    ParticipantKeyInternal key = user(5, 2);
    EXPECT_FALSE(parseUGToken("x5", key));
    EXPECT_FALSE(parseUGToken("", key));
    EXPECT_FALSE(parseDToken("u5", key));
    EXPECT_FALSE(parseDToken("", key));
    EXPECT_EQ(key, user(5, 2));
    const auto reports = log.texts(spdlog::level::critical);
    ASSERT_THAT(reports, SizeIs(4));
    EXPECT_THAT(reports[0], HasSubstr("(token[0] == 'u' || token[0] == 'g' || isdigit(token[0]))"));
    EXPECT_THAT(reports[0], HasSubstr("in function 'parseUGToken'"));
    EXPECT_THAT(reports[2], HasSubstr("(token[0] == 'd')"));
    EXPECT_THAT(reports[2], HasSubstr("in function 'parseDToken'"));
}

TEST(ParticipantKeyInternal, TruthValueIgnoresTheDevice) {
    EXPECT_FALSE(static_cast<bool>(ParticipantKeyInternal{}));
    EXPECT_FALSE(static_cast<bool>(ParticipantKeyInternal{0, ParticipantType::UNKNOWN, 4}));
    EXPECT_TRUE(static_cast<bool>(user(0)));
    EXPECT_TRUE(static_cast<bool>(ParticipantKeyInternal{5, ParticipantType::UNKNOWN, 0}));
    EXPECT_FALSE(*parseParticipantKeyInternal(""));
}

TEST(ParticipantKeyInternal, HashIsXorOfShiftedFields) {
    EXPECT_EQ(std::hash<ParticipantKeyInternal>{}(user(42, 3)), 42u ^ (2u << 28) ^ (3u << 20));
    // Negative devices are sign-extended before shifting.
    EXPECT_EQ(hash_value(user(0, -1)), (2ull << 28) ^ (~0ull << 20));
    EXPECT_NE(hash_value(user(42, 1)), hash_value(user(42, 2)));
}

TEST(ParticipantKeyCommon, TextForms) {
    struct Case {
        ParticipantKeyCommon key;
        std::string text;
        std::string id;
    };
    const Case cases[] = {
        {{}, "UNKNOWN", ""},
        {user(42, 3), "USER_#42_DEV3", "42"},
        {group(7), "GROUP_#7", "7"},
        {user(-5, -2), "USER_#-5_DEV-2", "-5"},
        {ParticipantKeyInternal{1, static_cast<ParticipantType>(9), 0}, "_#1", "1"},
        {ParticipantKeyExternal{"abc", ExternalIdType::ORBO, 2}, "ORBO_USER \"abc\" (2)", "abc"},
        {ParticipantKeyExternal{"abc", ExternalIdType::ORBO, 0}, "ORBO_USER \"abc\"", "abc"},
        {ParticipantKeyExternal{"x", ExternalIdType::ANONYM, -3}, "ANONYM \"x\" (-3)", "x"},
        {ParticipantKeyExternal{"x", ExternalIdType::KALDO, 0}, "KALDO \"x\"", "x"},
        {ParticipantKeyOrbo{OrboUserId(5), 0}, "ORBO_USER #5", "5"},
        {ParticipantKeyOrbo{OrboUserId(std::string("nick")), 4}, "ORBO_USER \"nick\" (4)", "nick"},
        {ParticipantKeyOrbo{OrboUserId(), 0}, "INVALID ORBO_USER", "INVALID"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toString(c.key), c.text);
        EXPECT_EQ(fmt::format("{}", c.key), c.text);
        std::ostringstream os;
        os << c.key;
        EXPECT_EQ(os.str(), c.text);
        EXPECT_EQ(toIdString(c.key), c.id) << c.text;
    }
}

TEST(ParticipantKeyCommon, AlternativesValidityNumericIdAndDevice) {
    struct Case {
        ParticipantKeyCommon key;
        bool valid;
        std::optional<std::int64_t> numericId;
        std::int8_t device;
    };
    const Case cases[] = {
        {{}, false, std::nullopt, 0},
        {user(42, 3), true, 42, 3},
        {ParticipantKeyInternal{0, ParticipantType::UNKNOWN, 1}, false, 0, 1},
        {ParticipantKeyExternal{"  17", ExternalIdType::ORBO, 2}, true, 17, 2},
        {ParticipantKeyExternal{"17 ", ExternalIdType::ORBO, 0}, true, std::nullopt, 0},
        {ParticipantKeyExternal{"", ExternalIdType::ORBO, 0}, false, std::nullopt, 0},
        {ParticipantKeyExternal{"17", ExternalIdType::UNKNOWN, 0}, false, 17, 0},
        {ParticipantKeyOrbo{OrboUserId(9), -1}, true, 9, -1},
        {ParticipantKeyOrbo{OrboUserId(std::string("9")), 0}, true, std::nullopt, 0},
        {ParticipantKeyOrbo{}, false, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isValid(c.key), c.valid) << c.key;
        EXPECT_EQ(static_cast<bool>(c.key), c.valid) << c.key;
        EXPECT_EQ(getNumericId(c.key), c.numericId) << c.key;
        EXPECT_EQ(getDeviceIdx(c.key), c.device) << c.key;
    }
    const ParticipantKeyCommon internal = user(1);
    EXPECT_TRUE(internal.isInternal());
    EXPECT_FALSE(internal.isExternal());
    EXPECT_EQ(internal.index(), 1u);
    EXPECT_THROW(static_cast<void>(internal.orbo()), std::bad_variant_access);
    EXPECT_EQ(ParticipantKeyCommon(ParticipantKeyOrbo{}).index(), 3u);
}

TEST(ParticipantKeyCommon, EqualityHashAndSameParticipant) {
    struct Case {
        ParticipantKeyCommon a;
        ParticipantKeyCommon b;
        bool equal;
        bool same;
    };
    const Case cases[] = {
        {{}, {}, true, true},
        {user(42, 1), user(42, 2), false, true},
        {user(42, 1), user(42, 1), true, true},
        {user(42), group(42), false, false},
        {user(42), ParticipantKeyExternal{"42", ExternalIdType::ORBO, 0}, false, false},
        {ParticipantKeyExternal{"a", ExternalIdType::ORBO, 1}, ParticipantKeyExternal{"a", ExternalIdType::ORBO, 2},
         false, true},
        {ParticipantKeyExternal{"a", ExternalIdType::ORBO, 1}, ParticipantKeyExternal{"a", ExternalIdType::KALDO, 1},
         false, false},
        {ParticipantKeyOrbo{OrboUserId(5), 1}, ParticipantKeyOrbo{OrboUserId(5), 3}, false, true},
        {ParticipantKeyOrbo{OrboUserId(5), 1}, ParticipantKeyOrbo{OrboUserId(std::string("5")), 1}, false, false},
        {ParticipantKeyOrbo{OrboUserId(std::string("x")), 0}, ParticipantKeyOrbo{OrboUserId(std::string("x")), 0},
         true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.a << " vs " << c.b;
        EXPECT_EQ(isSameParticipant(c.a, c.b), c.same) << c.a << " vs " << c.b;
        if (c.equal) {
            EXPECT_EQ(hash_value(c.a), hash_value(c.b));
        }
    }
    EXPECT_NE(hash_value(ParticipantKeyCommon(user(42, 1))), hash_value(ParticipantKeyCommon(user(42, 2))));
    EXPECT_EQ(hash_value(ParticipantKeyCommon()), 0u);
    EXPECT_EQ(hash_value(ParticipantKeyCommon(user(42, 3))), hash_value(user(42, 3)));
    const ParticipantKeyExternal external{"abc", ExternalIdType::ANONYM, -2};
    EXPECT_EQ(hash_value(ParticipantKeyCommon(external)),
              std::hash<std::string_view>{}("abc") ^ (2ull << 28) ^ (static_cast<std::uint64_t>(-2) << 20));
    const ParticipantKeyOrbo orbo{OrboUserId(77), 4};
    EXPECT_EQ(hash_value(ParticipantKeyCommon(orbo)), orbo.user.hash() ^ (4u << 20));

    std::unordered_set<ParticipantKeyCommon> set{user(1), user(1, 2), group(1), ParticipantKeyCommon()};
    EXPECT_THAT(set, SizeIs(4));
    EXPECT_TRUE(set.contains(user(1, 2)));
}

TEST(OrboUserId, HashFollowsEveryAssignment) {
    OrboUserId id;
    EXPECT_TRUE(id.isNone());
    EXPECT_EQ(id.hash(), 0u);
    id = OrboUserId::Value(std::string("alice"));
    const auto textHash = id.hash();
    EXPECT_EQ(textHash, OrboUserId(std::string("alice")).hash());
    id.setValue(std::int64_t{5});
    EXPECT_EQ(id.hash(), OrboUserId(5).hash());
    EXPECT_NE(id.hash(), textHash);
    id.setValue(std::monostate{});
    EXPECT_EQ(id.hash(), 0u);
    // The same digits as a number and as a text are different ids.
    EXPECT_NE(OrboUserId(5), OrboUserId(std::string("5")));
    EXPECT_EQ(OrboUserId(), OrboUserId());
}

TEST(OrboUserId, TextsAndClassification) {
    EXPECT_EQ(toString(OrboUserId()), "INVALID");
    EXPECT_EQ(toString(OrboUserId(-12)), "-12");
    EXPECT_EQ(toString(OrboUserId(std::string("bob"))), "bob");
    EXPECT_EQ(toDescription(OrboUserId()), "INVALID ORBO_USER");
    EXPECT_EQ(toDescription(OrboUserId(12)), "ORBO_USER #12");
    EXPECT_EQ(toDescription(OrboUserId(std::string("bob"))), "ORBO_USER \"bob\"");
    EXPECT_EQ(getNumericId(OrboUserId(12)), 12);
    EXPECT_EQ(getNumericId(OrboUserId(std::string("12"))), std::nullopt);

    const std::pair<std::int64_t, ParticipantTypeOrbo> numbers[] = {
        {1, ParticipantTypeOrbo::User},
        {1'899'999'999, ParticipantTypeOrbo::User},
        {1'900'000'000, ParticipantTypeOrbo::Unclassified},
        {1'999'999'999, ParticipantTypeOrbo::Unclassified},
        {2'000'000'000, ParticipantTypeOrbo::LargePositive},
        {INT64_MAX, ParticipantTypeOrbo::LargePositive},
        {-1, ParticipantTypeOrbo::Community},
        {-999'999'999, ParticipantTypeOrbo::Community},
        {-1'000'000'000, ParticipantTypeOrbo::Unclassified},
        {-1'890'000'000, ParticipantTypeOrbo::Unclassified},
        {-1'890'000'001, ParticipantTypeOrbo::HighNegative},
        {-1'899'999'999, ParticipantTypeOrbo::HighNegative},
        {-1'900'000'000, ParticipantTypeOrbo::Unclassified},
        {0, ParticipantTypeOrbo::Unclassified},
    };
    for (const auto& [number, type] : numbers) {
        EXPECT_EQ(getParticipantTypeOrbo(OrboUserId(number)), type) << number;
    }
    EXPECT_EQ(getParticipantTypeOrbo(OrboUserId(std::string("x"))), ParticipantTypeOrbo::Text);
    EXPECT_EQ(getParticipantTypeOrbo(OrboUserId()), ParticipantTypeOrbo::Unclassified);
}

TEST(ParticipantKeyExternal, ConvertsToOrbonetKey) {
    struct Case {
        ParticipantKeyExternal external;
        ParticipantKeyOrbo expected;
    };
    const Case cases[] = {
        {{"123", ExternalIdType::ORBO, 2}, {OrboUserId(123), 2}},
        {{" 12abc", ExternalIdType::ORBO, 0}, {OrboUserId(12), 0}},
        {{"-7", ExternalIdType::KALDO, 1}, {OrboUserId(-7), 1}},
        {{"abc", ExternalIdType::ORBO, 3}, {OrboUserId(std::string("abc")), 3}},
        {{"", ExternalIdType::ORBO, 5}, {OrboUserId(), 0}},
        // Too many digits for 64 bits: kept as a text id, never clamped.
        {{"99999999999999999999", ExternalIdType::ORBO, 0}, {OrboUserId(std::string("99999999999999999999")), 0}},
    };
    for (const auto& c : cases) {
        const auto converted = toOrboParticipantKey(c.external);
        EXPECT_EQ(converted, c.expected) << c.external;
        EXPECT_EQ(converted.user.hash(), c.expected.user.hash());
    }
}

TEST(ParticipantIdCommon, TextValidityHash) {
    EXPECT_EQ(toString(ParticipantIdCommon()), "INVALID");
    EXPECT_EQ(toString(ParticipantIdCommon(ParticipantIdInternal{42, ParticipantType::USER})), "42");
    EXPECT_EQ(toString(ParticipantIdCommon(ParticipantIdExternal{"e", ExternalIdType::ORBO})), "e");
    EXPECT_EQ(toString(ParticipantIdCommon(OrboUserId(3))), "3");
    EXPECT_FALSE(isValid(ParticipantIdCommon()));
    EXPECT_FALSE(isValid(ParticipantIdCommon(ParticipantIdInternal{0, ParticipantType::UNKNOWN})));
    EXPECT_TRUE(isValid(ParticipantIdCommon(ParticipantIdInternal{0, ParticipantType::USER})));
    EXPECT_FALSE(isValid(ParticipantIdCommon(ParticipantIdExternal{"e", ExternalIdType::UNKNOWN})));
    EXPECT_FALSE(isValid(ParticipantIdCommon(OrboUserId())));
    EXPECT_EQ(hash_value(ParticipantIdCommon()), 0u);
    EXPECT_EQ(hash_value(ParticipantIdCommon(ParticipantIdInternal{42, ParticipantType::GROUP})), 42u ^ (1u << 28));
    EXPECT_EQ(getParticipantId(user(42, 3)), ParticipantIdCommon(ParticipantIdInternal{42, ParticipantType::USER}));
    EXPECT_EQ(getParticipantId(user(42, 3)), getParticipantId(user(42, 4)));
}

TEST(ParticipantEnums, NamesAndOutOfRangeCodes) {
    EXPECT_EQ(toString(ParticipantType::USER), "USER");
    EXPECT_EQ(toString(ParticipantType::GROUP), "GROUP");
    EXPECT_EQ(toString(ParticipantType::UNKNOWN), "UNKNOWN");
    EXPECT_EQ(toString(static_cast<ParticipantType>(3)), "");
    EXPECT_EQ(toString(ExternalIdType::ANONYM), "ANONYM");
    EXPECT_EQ(toString(static_cast<ExternalIdType>(200)), "");
}

}  // namespace
}  // namespace vadiz
