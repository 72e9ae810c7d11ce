#include "../../src/config/json_number_guard.h"

#include <string>

#include <gtest/gtest.h>

namespace vadiz::config {
namespace {

struct NumberCase {
    std::string text;
    bool risky;
};

void PrintTo(const NumberCase& c, std::ostream* os) {
    *os << c.text.substr(0, 60);
}

class JsonNumberGuard : public ::testing::TestWithParam<NumberCase> {};

TEST_P(JsonNumberGuard, RefusesOnlyNumbersThatBreakTheParser) {
    EXPECT_EQ(containsRiskyJsonNumber(GetParam().text), GetParam().risky) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases,
    JsonNumberGuard,
    ::testing::Values(
        // Inputs that crash or hit undefined behaviour in RapidJSON 1.1.0's full-precision reader.
        NumberCase{"0." + std::string(380, '0'), true},
        NumberCase{R"({"a":128.74836467836484838364836483643636483648e-336})", true},
        NumberCase{"[0e100]", true},
        NumberCase{"0.184467440737095516159", true},
        NumberCase{"0.0000000000000000e-15", true},
        NumberCase{"1e-301", true},
        NumberCase{"-1E+400", true},
        NumberCase{"123456789012345678901", true},
        // What real documents hold.
        NumberCase{R"({"rttMsec":1000,"lossPercent":4,"gain":-96.5,"t":1.0e-5})", false},
        NumberCase{"[-0, 0.0, 0e5, 18446744073709551615, -9223372036854775808]", false},
        NumberCase{"[1e-300, 1234567890123456789e-21, 0.184467440737095516]", false},
        NumberCase{R"({"s":"0.000000000000000000000000000000e-999","n":NaN,"i":-Infinity})", false},
        NumberCase{R"({"s":"\"1e999"})", false},
        NumberCase{"", false}));

}  // namespace
}  // namespace vadiz::config
