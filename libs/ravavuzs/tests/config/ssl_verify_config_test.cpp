#include "vadiz/config/ssl_verify_config.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../common/log_capture.h"
#include "config_json_test_support.h"

namespace vadiz {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr const char* kDocument =
    R"({"certVerifyConfig": {"enabled": true, "verifyRevocation": false},)"
    R"( "apiVerifyConfig": {"vadizApi": true, "signaling": true, "statlark": false}})";

const SSLVerifyConfig kExpected{SSLCertVerifyConfig(true, false), SSLApiVerifyConfig{true, true, false}};

TEST(SSLVerifyConfig, ReadsTheDocumentAndWritesItBackCompactly) {
    const auto config = parseSSLVerifyConfig(kDocument);
    EXPECT_EQ(config, kExpected);
    EXPECT_EQ(toJsonText(config), test::compact(kDocument));
    EXPECT_EQ(parseSSLVerifyConfig(toJsonText(config)), config);
}

TEST(SSLVerifyConfig, EveryCombinationReadsBackWhatItWrites) {
    for (unsigned bits = 0; bits < 32; ++bits) {
        const auto bit = [bits](unsigned i) { return ((bits >> i) & 1u) != 0; };
        const SSLVerifyConfig config{SSLCertVerifyConfig(bit(0), bit(1)), SSLApiVerifyConfig{bit(2), bit(3), bit(4)}};
        EXPECT_EQ(parseSSLVerifyConfig(toJsonText(config)), config) << toJsonText(config);
    }
}

TEST(SSLVerifyConfig, SectionsAndKeysAreFoundByNameAndExtraKeysIgnored) {
    const auto config = parseSSLVerifyConfig(
        R"({"apiVerifyConfig":{"statlark":false,"signaling":true,"vadizApi":true,"future":1},"x":[],)"
        R"("certVerifyConfig":{"verifyRevocation":false,"enabled":true,"extra":"y"}})");
    EXPECT_EQ(config, kExpected);
}

TEST(SSLVerifyConfig, DefaultsAreAllFalse) {
    EXPECT_EQ(toJsonText(SSLVerifyConfig{}),
              R"({"certVerifyConfig":{"enabled":false,"verifyRevocation":false},)"
              R"("apiVerifyConfig":{"vadizApi":false,"signaling":false,"statlark":false}})");
    EXPECT_EQ(toJsonText(defaultSSLCertVerifyConfig()), R"({"enabled":false,"verifyRevocation":false})");
    EXPECT_EQ(toJsonText(SSLApiVerifyConfig{false, true, false}), R"({"vadizApi":false,"signaling":true,"statlark":false})");
    EXPECT_NE(SSLApiVerifyConfig{}, (SSLApiVerifyConfig{false, false, true}));
    EXPECT_NE(SSLVerifyConfig{}, kExpected);
}

struct BadDocument {
    const char* name;
    const char* text;
    const char* error;  // null: any parser error
};

void PrintTo(const BadDocument& c, std::ostream* os) {
    *os << c.name;
}

class SSLVerifyConfigBad : public ::testing::TestWithParam<BadDocument> {};

TEST_P(SSLVerifyConfigBad, FailsWithoutARecord) {
    try {
        parseSSLVerifyConfig(GetParam().text);
        FAIL() << "read";
    } catch (const StructCerealizationError& e) {
        ASSERT_NE(GetParam().error, nullptr) << e.what();
        EXPECT_STREQ(e.what(), GetParam().error);
    } catch (const cereal::Exception& e) {
        EXPECT_EQ(GetParam().error, nullptr) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases,
    SSLVerifyConfigBad,
    ::testing::Values(
        BadDocument{"NoApiSection", R"({"certVerifyConfig":{"enabled":true,"verifyRevocation":true}})",
                    "JSON Parsing failed - provided NVP (apiVerifyConfig) not found"},
        BadDocument{"NoCertSection", R"({"apiVerifyConfig":{"vadizApi":true,"signaling":true,"statlark":true}})",
                    "JSON Parsing failed - provided NVP (certVerifyConfig) not found"},
        BadDocument{"NoRevocationKey",
                    R"({"certVerifyConfig":{"enabled":true},"apiVerifyConfig":{"vadizApi":true,"signaling":true,"statlark":true}})",
                    "JSON Parsing failed - provided NVP (verifyRevocation) not found"},
        BadDocument{"NoStatlarkKey",
                    R"({"certVerifyConfig":{"enabled":true,"verifyRevocation":true},"apiVerifyConfig":{"vadizApi":true,"signaling":true}})",
                    "JSON Parsing failed - provided NVP (statlark) not found"},
        BadDocument{"EnabledIsOne",
                    R"({"certVerifyConfig":{"enabled":1,"verifyRevocation":false},"apiVerifyConfig":{"vadizApi":true,"signaling":true,"statlark":true}})",
                    "rapidjson internal assertion failure: IsBool()"},
        BadDocument{"SignalingIsText",
                    R"({"certVerifyConfig":{"enabled":true,"verifyRevocation":false},"apiVerifyConfig":{"vadizApi":true,"signaling":"true","statlark":true}})",
                    "rapidjson internal assertion failure: IsBool()"},
        BadDocument{"RevocationIsNull",
                    R"({"certVerifyConfig":{"enabled":true,"verifyRevocation":null},"apiVerifyConfig":{"vadizApi":true,"signaling":true,"statlark":true}})",
                    "rapidjson internal assertion failure: IsBool()"},
        BadDocument{"SectionIsBoolean", R"({"certVerifyConfig":true,"apiVerifyConfig":{}})",
                    "rapidjson internal assertion failure: IsObject()"},
        BadDocument{"RootIsArray", "[]", "JSON Parsing failed - provided NVP (certVerifyConfig) not found"},
        BadDocument{"RootIsText", R"("enabled")", nullptr},
        BadDocument{"NotJson", "enabled=true", nullptr},
        BadDocument{"Truncated", R"({"certVerifyConfig":{"enabled":true,"verifyRev)", nullptr},
        BadDocument{"Empty", "", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SSLVerifyConfigToggle, AbsentToggleGivesNoDocument) {
    test::LogCapture log;
    EXPECT_EQ(sslVerifyConfigFromToggle(std::nullopt), std::nullopt);
    EXPECT_THAT(log.lines(), IsEmpty());
}

TEST(SSLVerifyConfigToggle, EnabledToggleTakesTheParsedDocument) {
    test::LogCapture log;
    EXPECT_EQ(sslVerifyConfigFromToggle(SSLVerifyConfigToggle{true, kDocument}), kExpected);
    EXPECT_THAT(log.lines(), ElementsAre("debug: SSLVerifyConfig has been successfully parsed " + test::compact(kDocument)));
}

TEST(SSLVerifyConfigToggle, DisabledToggleKeepsEverythingOffEvenWithAGoodDocument) {
    test::LogCapture log;
    EXPECT_EQ(sslVerifyConfigFromToggle(SSLVerifyConfigToggle{false, kDocument}), SSLVerifyConfig{});
    EXPECT_THAT(log.lines(), ElementsAre("debug: call_lumo_ssl_config is disabled"));
}

TEST(SSLVerifyConfigToggle, UnreadableDocumentKeepsEverythingOffAndWarns) {
    for (const char* text : {R"({"certVerifyConfig":{"enabled":true,"verifyRevocation":true}})", "{", ""}) {
        test::LogCapture log;
        EXPECT_EQ(sslVerifyConfigFromToggle(SSLVerifyConfigToggle{true, text}), SSLVerifyConfig{}) << text;
        const auto lines = log.lines();
        ASSERT_EQ(lines.size(), 1u) << text;
        EXPECT_THAT(lines[0], ::testing::StartsWith("warning: Can not parse SSLVerifyConfig from toggle: ")) << text;
    }
    test::LogCapture log;
    sslVerifyConfigFromToggle(SSLVerifyConfigToggle{true, R"({"certVerifyConfig":{}})"});
    EXPECT_THAT(log.joined(), HasSubstr("toggle: JSON Parsing failed - provided NVP (enabled) not found"));
}

}  // namespace
}  // namespace vadiz
