#include "vadiz/api/statlark/stats_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "queuepoll_test_support.h"

namespace vadiz::api::statlark {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// What the analytics client was asked to do; shared with the test because the
// manager owns the client itself.
struct Recorded {
    std::optional<HTTPClientBaseConfig> config;
    std::string appId;
    std::string apiKey;
    int starts = 0;
    std::vector<std::string> calls;
    std::vector<std::string> logins;
    std::vector<std::vector<std::string>> loginBatches;
    std::vector<CustomEventRequest> customEvents;
    std::vector<std::vector<CustomEventRequest>> customEventBatches;
};

class RecordingHttpClient final : public IHttpClient {
public:
    explicit RecordingHttpClient(std::shared_ptr<Recorded> recorded) : m_recorded(std::move(recorded)) {}

    void start() override { ++m_recorded->starts; }
    boost::future<bool> login(std::string id) override {
        m_recorded->calls.push_back("login");
        m_recorded->logins.push_back(std::move(id));
        return boost::make_ready_future(true);
    }
    boost::future<bool> loginBatch(std::vector<std::string> ids) override {
        m_recorded->calls.push_back("loginBatch");
        m_recorded->loginBatches.push_back(std::move(ids));
        return boost::make_ready_future(false);
    }
    boost::future<bool> customEvent(std::string id,
                                    std::string name,
                                    std::optional<std::map<std::string, std::string>> params) override {
        m_recorded->calls.push_back("customEvent");
        m_recorded->customEvents.push_back({std::move(id), std::move(name), std::move(params)});
        return boost::make_ready_future(true);
    }
    boost::future<bool> customEventBatch(std::vector<CustomEventRequest> events) override {
        m_recorded->calls.push_back("customEventBatch");
        m_recorded->customEventBatches.push_back(std::move(events));
        return boost::make_exceptional_future<bool>(std::runtime_error("HTTP 500"));
    }

private:
    std::shared_ptr<Recorded> m_recorded;
};

StatsManagerConfig makeConfig() {
    StatsManagerConfig config;
    config.os = "linux";
    config.buildType = "Tovimo";
    config.clientVersion = "2.1";
    config.host = "stats.example";
    config.platformName = "Linux";
    config.osVersion = "6.1";
    config.cpuArchitecture = "x86_64";
    config.proxyHost = "proxy.local";
    config.proxyPort = 3128;
    config.appId = "app-1";
    config.apiKey = "key-1";
    config.sslCertVerifyConfig = SSLCertVerifyConfig(true, false);
    return config;
}

class StatsManagerTest : public ::testing::Test {
protected:
    std::shared_ptr<StatsManager> makeManager(const StatsManagerConfig& config = makeConfig()) {
        return createStatsManager(config, [recorded = m_recorded](const HTTPClientBaseConfig& base,
                                                                  std::string_view appId,
                                                                  std::string_view apiKey) {
            recorded->config = base;
            recorded->appId = appId;
            recorded->apiKey = apiKey;
            return std::make_unique<RecordingHttpClient>(recorded);
        });
    }

    std::shared_ptr<Recorded> m_recorded = std::make_shared<Recorded>();
};

TEST_F(StatsManagerTest, BuildsAndStartsItsClientAndLogsTlsSettingsOnce) {
    test::CapturedLog log;
    auto manager = makeManager();
    EXPECT_EQ(m_recorded->starts, 1);
    EXPECT_EQ(m_recorded->appId, "app-1");
    EXPECT_EQ(m_recorded->apiKey, "key-1");
    ASSERT_TRUE(m_recorded->config.has_value());
    const auto& base = *m_recorded->config;
    EXPECT_EQ(base.clientName, "Tovimo");
    EXPECT_EQ(base.clientVersion, "2.1");
    EXPECT_EQ(base.host, "stats.example");
    EXPECT_EQ(base.port, std::nullopt);
    EXPECT_EQ(base.proxyHost, "proxy.local");
    EXPECT_EQ(base.proxyPort, 3128);
    EXPECT_EQ(base.sslCertVerifyConfig, SSLCertVerifyConfig(true, false));
    EXPECT_EQ(base.userAgent, "Tovimo/2.1 (X11; Linux; Linux 6.1) Boost.Beast/357");
    EXPECT_THAT(log.lines(),
                ElementsAre(R"(info|StatsManager SSLCertVerifyConfig: {"enabled":true,"verifyRevocation":false})"));
}

TEST_F(StatsManagerTest, OneLoginGoesAloneAnyOtherCountAsBatch) {
    auto manager = makeManager();
    EXPECT_TRUE(manager->registerLoginEvents({"u1"}).get());
    EXPECT_FALSE(manager->registerLoginEvents({}).get());
    EXPECT_FALSE(manager->registerLoginEvents({"u2", "u3"}).get());
    EXPECT_THAT(m_recorded->calls, ElementsAre("login", "loginBatch", "loginBatch"));
    EXPECT_THAT(m_recorded->logins, ElementsAre("u1"));
    EXPECT_THAT(m_recorded->loginBatches, ElementsAre(IsEmpty(), ElementsAre("u2", "u3")));
}

TEST_F(StatsManagerTest, OneCustomEventCarriesExactlyTheThreeAttributes) {
    auto manager = makeManager();
    EXPECT_TRUE(manager->registerCustomEvents({{"opened", "u1", "guest"}}).get());
    ASSERT_THAT(m_recorded->calls, ElementsAre("customEvent"));
    const std::map<std::string, std::string> attributes{{"os", "linux"}, {"buildType", "Tovimo"}, {"userType", "guest"}};
    EXPECT_THAT(m_recorded->customEvents, ElementsAre(CustomEventRequest{"u1", "opened", attributes}));
}

TEST_F(StatsManagerTest, SeveralCustomEventsGoAsOneBatchInOrder) {
    auto manager = makeManager();
    auto result = manager->registerCustomEvents({{"a", "u1", "t1"}, {"b", "u2", "t2"}, {"c", "u3", "t3"}});
    // The client's outcome reaches the caller unchanged.
    EXPECT_THROW(result.get(), std::runtime_error);
    EXPECT_THROW(manager->registerCustomEvents({}).get(), std::runtime_error);
    ASSERT_EQ(m_recorded->customEventBatches.size(), 2u);
    const auto& batch = m_recorded->customEventBatches[0];
    ASSERT_EQ(batch.size(), 3u);
    for (std::size_t i = 0; i < batch.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        EXPECT_EQ(batch[i].customUserId, "u" + n);
        EXPECT_EQ(batch[i].customEventName, std::string(1, static_cast<char>('a' + i)));
        const std::map<std::string, std::string> attributes{{"os", "linux"}, {"buildType", "Tovimo"}, {"userType", "t" + n}};
        EXPECT_EQ(batch[i].customEventParams, attributes);
    }
    EXPECT_THAT(m_recorded->customEventBatches[1], IsEmpty());
}

TEST(StatsManager, WithoutAClientEveryRequestFailsInsteadOfCrashing) {
    test::CapturedLog log;
    auto manager = createStatsManager(makeConfig(), [](const HTTPClientBaseConfig&, std::string_view, std::string_view) {
        return std::unique_ptr<IHttpClient>();
    });
    EXPECT_THROW(manager->registerLoginEvents({"u"}).get(), std::runtime_error);
    EXPECT_THROW(manager->registerCustomEvents({{"e", "u", "t"}}).get(), std::runtime_error);
    EXPECT_THAT(log.lines(), Contains(::testing::HasSubstr("StatsManager has no analytics client")));
}

TEST(StatsManager, DefaultClientOfThisBuildReportsFailedTransmissions) {
    auto manager = createStatsManager(makeConfig());
    EXPECT_THROW(manager->registerLoginEvents({"u"}).get(), std::runtime_error);
}

struct UserAgentCase {
    const char* platform;
    const char* osVersion;
    const char* arch;
    const char* userAgent;
};

class HTTPClientBaseConfigUserAgent : public ::testing::TestWithParam<UserAgentCase> {};

TEST_P(HTTPClientBaseConfigUserAgent, NamesThePlatform) {
    const auto& c = GetParam();
    const HTTPClientBaseConfig config("P", "2.1", "h", c.platform, c.osVersion, c.arch, std::nullopt, std::nullopt,
                                      std::nullopt, SSLCertVerifyConfig());
    EXPECT_EQ(config.userAgent, c.userAgent);
}

INSTANTIATE_TEST_SUITE_P(
    Cases,
    HTTPClientBaseConfigUserAgent,
    ::testing::Values(UserAgentCase{"windows", "10.0", "x64", "P/2.1 (Windows 10.0; x64) Boost.Beast/357"},
                      UserAgentCase{"OSX", "14.5", "x86_64", "P/2.1 (Macintosh; Intel Mac OS X 14.5) Boost.Beast/357"},
                      UserAgentCase{"linux", "6.1", "x86_64", "P/2.1 (X11; linux; Linux 6.1) Boost.Beast/357"},
                      UserAgentCase{"haiku", "r1", "x86", "P/2.1 (haiku r1; x86) Boost.Beast/357"}));

TEST(SSLCertVerifyConfig, DefaultIsBothOffAndRendersCompactly) {
    EXPECT_EQ(toJsonText(SSLCertVerifyConfig()), R"({"enabled":false,"verifyRevocation":false})");
    EXPECT_EQ(toJsonText(SSLCertVerifyConfig(true, true)), R"({"enabled":true,"verifyRevocation":true})");
}

}  // namespace
}  // namespace vadiz::api::statlark
