#include "vadiz/http_request_timings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vadiz {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(HTTPRequestTimings, NewRecordIsEmpty) {
    const HTTPRequestTimings t;
    EXPECT_THAT(t.targets(), IsEmpty());
    EXPECT_EQ(t.totalDuration(), 0);
    EXPECT_FALSE(t.isProxyConnection());
}

TEST(HTTPRequestTimings, TargetsLoseTheirQueryPart) {
    HTTPRequestTimings t;
    t.addTarget("/v1/login/?idApp=42&x=1");
    t.addTarget("?only=query");
    t.addTarget("/plain");
    t.addTarget("");
    t.addTarget("/a?b?c");
    EXPECT_THAT(t.targets(), ElementsAre("/v1/login/", "", "/plain", "", "/a"));
}

TEST(HTTPRequestTimings, ExchangeAccumulatesPhases) {
    HTTPRequestTimings t;
    t.setDnsDuration(3);
    t.setConnectDuration(5);
    t.setTlsDuration(7);
    EXPECT_EQ(t.totalDuration(), 15);
    EXPECT_FALSE(t.isProxyConnection());

    // Set durations replace, request durations add up over the exchange.
    t.setDnsDuration(4);
    t.addRequestDuration(10);
    t.addRequestDuration(20);
    t.setCloseDuration(1);
    EXPECT_EQ(t.dnsDuration(), 4);
    EXPECT_EQ(t.requestDuration(), 30);
    EXPECT_EQ(t.totalDuration(), 4 + 5 + 7 + 30 + 1);

    t.setProxyDuration(0);
    EXPECT_TRUE(t.isProxyConnection());
    EXPECT_EQ(t.proxyDuration(), 0);
    t.setProxyDuration(9);
    EXPECT_EQ(t.totalDuration(), 4 + 5 + 9 + 7 + 30 + 1);
}

TEST(HTTPRequestTimings, CopiesAndMovesAsAWhole) {
    HTTPRequestTimings t;
    t.addTarget("/x");
    t.setProxyDuration(2);
    t.addRequestDuration(8);
    const HTTPRequestTimings copy = t;
    EXPECT_EQ(copy, t);
    HTTPRequestTimings moved = std::move(t);
    EXPECT_EQ(moved, copy);
    EXPECT_THAT(moved.targets(), ElementsAre("/x"));
    EXPECT_TRUE(moved.isProxyConnection());
}

}  // namespace
}  // namespace vadiz
