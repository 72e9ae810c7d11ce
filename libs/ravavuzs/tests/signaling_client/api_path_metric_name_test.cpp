// Request paths of the remote API become metric names; the call metrics'
// fixed values.

#include "vadiz/metrics/api_path_metric_name.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <type_traits>

#include "vadiz/metrics/sdk_metrics_constants.h"

namespace vadiz {
namespace {

struct MetricNameCase {
  std::string path;
  std::string name;
};

class ApiPathMetricNameTest : public ::testing::TestWithParam<MetricNameCase> {};

TEST_P(ApiPathMetricNameTest, TurnsThePathIntoAName) {
  EXPECT_EQ(apiPathToMetricName(GetParam().path), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ApiPathMetricNameTest,
    ::testing::Values(
        // Everything before the first prefix goes.
        MetricNameCase{"/rest/api/conf/vadiz/start", "conf.vadiz.start"},
        // No prefix: only the leading slash goes.
        MetricNameCase{"/vadiz/join", "vadiz.join"},
        MetricNameCase{"vadiz/join", "vadiz.join"},
        // Every slash right after the prefix is skipped.
        MetricNameCase{"api//vadiz", "vadiz"},
        MetricNameCase{"///vadiz//join/", "vadiz..join."},
        MetricNameCase{"api/", ""},
        MetricNameCase{"", ""},
        MetricNameCase{"/", ""},
        MetricNameCase{"api///", ""},
        // Only the first prefix counts; later ones are ordinary text.
        MetricNameCase{"api/a/api/b", "a.api.b"},
        MetricNameCase{"/x/api/api/y", "api.y"},
        // Case matters: "API/" is not the prefix.
        MetricNameCase{"/API/Conf/Start", "API.Conf.Start"},
        MetricNameCase{"/rest/API/api/Conf", "Conf"},
        // "api" without the slash is not the prefix either.
        MetricNameCase{"/rest/api", "rest.api"},
        MetricNameCase{"rapi/x", "x"},
        // Other characters stay as they are.
        MetricNameCase{"api/a b/c?d=1&e=/f", "a b.c?d=1&e=.f"},
        MetricNameCase{std::string("api/a\0b/c", 9), std::string("a\0b.c", 5)},
        MetricNameCase{"api/\xd0\xbf/x", "\xd0\xbf.x"}));

TEST(SdkMetricsConstantsTest, HaveTheirValues) {
  EXPECT_EQ(kApiPathPrefix, "api/");
  EXPECT_EQ(sdk_metrics::kPlatform, "DESKTOP");
  EXPECT_EQ(sdk_metrics::kShortInterval, std::chrono::seconds(1));
  EXPECT_EQ(sdk_metrics::kLongInterval, std::chrono::seconds(60));
  static_assert(sizeof(sdk_metrics::kShortInterval.count()) == 8);
  static_assert(std::is_signed_v<decltype(sdk_metrics::kLongInterval.count())>);
}

}  // namespace
}  // namespace vadiz
