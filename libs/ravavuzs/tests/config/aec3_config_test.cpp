#include "vadiz/config/aec3_config.h"

#include <cmath>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "config_json_test_support.h"

namespace vadiz {
namespace {

using test::readJson;
using test::writeJson;

// One value of one kind, placed before a sibling member of the same section
// that must be read whatever happens to the value.
struct KindCase {
    const char* kind;
    const char* json;
    const char* written;  // how it is written back; null: left empty
};

void PrintTo(const KindCase& c, std::ostream* os) {
    *os << c.kind << " " << c.json;
}

std::string sectionWith(const KindCase& c, const char* value) {
    const std::string kind = c.kind;
    if (kind == "size") {
        return std::string(R"({"buffering":{)") + (value ? std::string(R"("excess_render_detection_interval_blocks":)") + value + "," : "") +
               R"("max_allowed_excess_render_blocks":8}})";
    }
    if (kind == "int") {
        return std::string(R"({"multi_channel":{)") +
               (value ? std::string(R"("stereo_detection_timeout_threshold_seconds":)") + value + "," : "") +
               R"("stereo_detection_hysteresis_seconds":1.5}})";
    }
    if (kind == "float") {
        return std::string(R"({"render_levels":{)") + (value ? std::string(R"("active_render_limit":)") + value + "," : "") +
               R"("render_power_gain_db":2.5}})";
    }
    return std::string(R"({"echo_removal_control":{)") + (value ? std::string(R"("has_clock_drift":)") + value + "," : "") +
           R"("linear_and_stable_echo_path":true}})";
}

class AEC3ValueKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(AEC3ValueKinds, AcceptOnlyTheirOwnJsonValues) {
    const auto config = readJson<AEC3Config>(sectionWith(GetParam(), GetParam().json));
    EXPECT_EQ(writeJson(config), sectionWith(GetParam(), GetParam().written));
}

INSTANTIATE_TEST_SUITE_P(
    Cases,
    AEC3ValueKinds,
    ::testing::Values(KindCase{"size", "0", "0"},
                      KindCase{"size", "250", "250"},
                      KindCase{"size", "18446744073709551615", "18446744073709551615"},
                      KindCase{"size", "18446744073709551616", nullptr},
                      KindCase{"size", "-1", nullptr},
                      KindCase{"size", "5.0", nullptr},
                      KindCase{"size", "1e3", nullptr},
                      KindCase{"size", R"("5")", nullptr},
                      KindCase{"size", "true", nullptr},
                      KindCase{"size", "null", nullptr},
                      KindCase{"int", "-3", "-3"},
                      KindCase{"int", "-2147483648", "-2147483648"},
                      KindCase{"int", "2147483647", "2147483647"},
                      KindCase{"int", "2147483648", nullptr},
                      KindCase{"int", "3000000000", nullptr},
                      KindCase{"int", "-2147483649", nullptr},
                      KindCase{"int", "5.0", nullptr},
                      KindCase{"int", "1e3", nullptr},
                      KindCase{"int", R"("5")", nullptr},
                      KindCase{"int", "false", nullptr},
                      KindCase{"int", "{}", nullptr},
                      KindCase{"float", "-96", "-96.0"},
                      KindCase{"float", "2", "2.0"},
                      KindCase{"float", "0.1", "0.10000000149011612"},
                      KindCase{"float", "1e3", "1000.0"},
                      KindCase{"float", "1e40", "Infinity"},
                      KindCase{"float", "-1e40", "-Infinity"},
                      KindCase{"float", R"("1.5")", nullptr},
                      KindCase{"float", "true", nullptr},
                      KindCase{"float", "[]", nullptr},
                      KindCase{"bool", "true", "true"},
                      KindCase{"bool", "false", "false"},
                      KindCase{"bool", "0", nullptr},
                      KindCase{"bool", "1", nullptr},
                      KindCase{"bool", R"("true")", nullptr},
                      KindCase{"bool", "null", nullptr}));

TEST(AEC3Config, EmptyDocumentReadsAsNoSectionsAndWritesNothing) {
    const auto config = readJson<AEC3Config>("{}");
    EXPECT_EQ(config, AEC3Config{});
    EXPECT_EQ(writeJson(config), "{}");
}

TEST(AEC3Config, SectionsOfTheWrongKindAreEmptyAndArraysAreEmptySections) {
    const auto config = readJson<AEC3Config>(
        R"({"buffering":null,"delay":5,"filter":"x","erle":[],"suppressor":{"normal_tuning":[1,2],"subband_nearend_detection":7}})");
    EXPECT_FALSE(config.buffering || config.delay || config.filter);
    EXPECT_EQ(config.erle, AEC3Config::Erle{});
    ASSERT_TRUE(config.suppressor.has_value());
    EXPECT_EQ(config.suppressor->normal_tuning, AEC3Config::Suppressor::Tuning{});
    EXPECT_FALSE(config.suppressor->subband_nearend_detection.has_value());
    EXPECT_EQ(writeJson(config), R"({"erle":{},"suppressor":{"normal_tuning":{}}})");
}

TEST(AEC3Config, MembersComeInAnyOrderAndAreWrittenInTableOrder) {
    const auto config = readJson<AEC3Config>(
        R"({"multi_channel":{"detect_stereo_content":true},"unknown":{"a":1},)"
        R"("buffering":{"max_allowed_excess_render_blocks":8,"other":1,"excess_render_detection_interval_blocks":250}})");
    EXPECT_EQ(config.buffering->excess_render_detection_interval_blocks, 250u);
    EXPECT_EQ(config.buffering->max_allowed_excess_render_blocks, 8u);
    EXPECT_EQ(writeJson(config),
              R"({"buffering":{"excess_render_detection_interval_blocks":250,"max_allowed_excess_render_blocks":8},)"
              R"("multi_channel":{"detect_stereo_content":true}})");
}

TEST(AEC3Config, NestedRecordsOfOneKindShareTheirRules) {
    const auto config = readJson<AEC3Config>(
        R"({"filter":{"coarse_initial":{"rate":0.5},"refined":{"length_blocks":-1,"noise_gate":1},)"
        R"("coarse":{"length_blocks":12}},"delay":{"capture_alignment_mixing":{"downmix":true},)"
        R"("render_alignment_mixing":{"downmix":1,"activity_power_threshold":10000}}})");
    EXPECT_EQ(config.filter->coarse_initial->rate, 0.5f);
    EXPECT_FALSE(config.filter->refined->length_blocks.has_value());
    EXPECT_EQ(config.filter->refined->noise_gate, 1.0f);
    EXPECT_EQ(config.filter->coarse->length_blocks, 12u);
    EXPECT_FALSE(config.filter->refined_initial.has_value());
    EXPECT_EQ(config.delay->capture_alignment_mixing->downmix, true);
    EXPECT_FALSE(config.delay->render_alignment_mixing->downmix.has_value());
    EXPECT_EQ(readJson<AEC3Config>(writeJson(config)), config);
}

TEST(AEC3Config, EmptyAndZeroDiffer) {
    AEC3Config a;
    a.buffering.emplace();
    AEC3Config b = a;
    b.buffering->max_allowed_excess_render_blocks = 0;
    EXPECT_NE(a, b);
    EXPECT_TRUE(a != b);
    EXPECT_NE(a, AEC3Config{});
}

TEST(AEC3Config, CerealEntryPointsWriteAndReadTheRootObject) {
    AEC3Config config;
    config.echo_model.emplace().noise_floor_hold = 50;
    config.suppressor.emplace().high_bands_suppression.emplace().anti_howling_gain = 0.25f;
    std::ostringstream out;
    {
        cereal::JSONOutputArchive ar(out, cereal::JSONOutputArchive::Options::NoIndent());
        save(ar, config);
    }
    EXPECT_EQ(meta::compactJsonText(out.str()),
              R"({"echo_model":{"noise_floor_hold":50},"suppressor":{"high_bands_suppression":{"anti_howling_gain":0.25}}})");
    std::istringstream in(out.str());
    cereal::JSONInputArchive ar(in);
    AEC3Config read;
    read.buffering.emplace();
    load(ar, read);
    EXPECT_EQ(read, config);
}

}  // namespace
}  // namespace vadiz
