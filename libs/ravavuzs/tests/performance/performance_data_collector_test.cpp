#include "vadiz/performance/performance_data_collector.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../common/log_capture.h"
#include "scripted_hardware_metrics_provider.h"

namespace vadiz {
namespace {

using test::sample;
using ::testing::ElementsAre;

using Kinds = std::vector<std::string>;

class PerformanceDataCollectorTest : public ::testing::Test {
protected:
    test::ScriptedHardwareMetricsProvider m_provider;
    std::shared_ptr<test::FixedMediaUsageRegistry> m_registry =
        std::make_shared<test::FixedMediaUsageRegistry>(Kinds{"MICROPHONE"});
    PerformanceDataCollector m_collector{m_registry, m_provider};
};

TEST_F(PerformanceDataCollectorTest, NoSampleLeavesNoStatistics) {
    test::LogCapture log;
    m_collector.tick(3);
    EXPECT_EQ(m_provider.calls(), 1u);
    EXPECT_EQ(m_collector.report(), std::nullopt);
    EXPECT_THAT(log.lines(), ElementsAre("debug: Current performance metrics: n/a"));
}

// One call's worth of samples, tick by tick: what the report says after each.
struct Step {
    std::optional<metrics::HardwareMetrics> sample;
    std::optional<std::int32_t> participants;
    PerformanceDataReport expected;  // after this tick
};

TEST_F(PerformanceDataCollectorTest, ScriptedCallKeepsSeriesMaximaAveragesAndPeakParticipants) {
    const Kinds mic{"MICROPHONE"};
    const std::vector<Step> steps{
        // Load 0 is no higher than the initial peak: nobody counted yet.
        {sample(0, 100), 2, {0, 0, 100, 100, std::nullopt, std::nullopt, 0, mic}},
        {sample(10, 120), 3, {10, 5, 120, 110, 3, std::nullopt, 0, mic}},
        // Lower load, higher memory only: the peak stays with 3 participants.
        {sample(5, 150), 4, {10, 5, 150, 123, 3, std::nullopt, 0, mic}},
        // A missing sample changes nothing.
        {std::nullopt, 9, {10, 5, 150, 123, 3, std::nullopt, 0, mic}},
        // GPU 30 with CPU max 10: load 3010, a new peak.
        {sample(10, 140, 30), 5, {10, 6, 150, 127, 5, 30, 30, mic}},
        // GPU lower, CPU higher: load 20 + 3000 is a new peak; no conversation counts as 1.
        {sample(20, 130, 20), std::nullopt, {20, 9, 150, 128, 1, 30, 25, mic}},
        // Same maxima again: equal load, no new peak.
        {sample(20, 90, 30), 7, {20, 10, 150, 121, 1, 30, 26, mic}},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        m_provider.push(steps[i].sample);
        m_collector.tick(steps[i].participants);
        EXPECT_EQ(m_collector.report(), steps[i].expected) << "after tick " << i;
    }
}

TEST_F(PerformanceDataCollectorTest, AveragesTruncateTowardZero) {
    for (const auto& [cpu, memory, gpu] : std::vector<std::tuple<int, int, std::int8_t>>{{-3, 7, -3}, {-4, 8, -4}}) {
        m_provider.push(sample(cpu, memory, gpu));
        m_collector.tick(1);
    }
    const auto report = m_collector.report();
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->averageCpuScore, -3);
    EXPECT_EQ(report->averageMemoryMb, 7);
    EXPECT_EQ(report->averageGpuUsage, std::int8_t{-3});
    EXPECT_EQ(report->maxGpuUsage, std::int8_t{-3});
    EXPECT_EQ(report->maxCpuScore, -3);
    // Every load was negative, below the initial peak of 0.
    EXPECT_EQ(report->participantsAtPeakLoad, std::nullopt);
}

TEST_F(PerformanceDataCollectorTest, ExtremeFiguresDoNotOverflow) {
    m_provider.push(sample(std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max(), 127));
    m_collector.tick(2);
    m_provider.push(sample(std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max(), 127));
    m_collector.tick(3);
    const auto report = m_collector.report();
    EXPECT_EQ(report->averageCpuScore, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(report->averageGpuUsage, std::int8_t{127});
    EXPECT_EQ(report->participantsAtPeakLoad, 2);
}

TEST_F(PerformanceDataCollectorTest, ReportIsStableUntilTheNextTickAndResetClearsEverything) {
    m_provider.push(sample(10, 100, 10));
    m_collector.tick(4);
    const auto first = m_collector.report();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(m_collector.report(), first);

    m_collector.reset();
    EXPECT_EQ(m_collector.report(), std::nullopt);
    m_collector.tick(4);  // no sample
    EXPECT_EQ(m_collector.report(), std::nullopt);

    // After a reset the peak starts from 0 again and the series are new.
    m_provider.push(sample(1, 50));
    m_collector.tick(6);
    const PerformanceDataReport expected{1, 1, 50, 50, 6, std::nullopt, 0, Kinds{"MICROPHONE"}};
    EXPECT_EQ(m_collector.report(), expected);
}

TEST_F(PerformanceDataCollectorTest, MediaKindsFollowTheRegistryAndKeepTheLastListWhenItIsGone) {
    m_provider.push(sample(1, 10));
    m_collector.tick(1);
    EXPECT_EQ(m_collector.report()->mediaKinds, Kinds{"MICROPHONE"});

    m_registry->set({"CAMERA", "SCREEN"});
    m_provider.push(sample(1, 10));
    m_collector.tick(1);
    EXPECT_EQ(m_collector.report()->mediaKinds, (Kinds{"CAMERA", "SCREEN"}));

    m_registry.reset();
    m_provider.push(sample(1, 10));
    m_collector.tick(1);
    EXPECT_EQ(m_collector.report()->mediaKinds, (Kinds{"CAMERA", "SCREEN"}));

    // Without a registry from the start there are no media kinds at all.
    test::ScriptedHardwareMetricsProvider provider;
    PerformanceDataCollector orphan{std::weak_ptr<const IMediaUsageRegistry>{}, provider};
    provider.push(sample(1, 10));
    orphan.tick(1);
    EXPECT_EQ(orphan.report()->mediaKinds, std::nullopt);
}

TEST_F(PerformanceDataCollectorTest, LogsOneLinePerSample) {
    test::LogCapture log;
    auto withGpu = sample(10, 321, 30);
    withGpu.cpu.selfUsage = 12.3456f;
    withGpu.cpu.systemUsage = -5;
    m_provider.push(withGpu);
    m_provider.push(sample(10, 123));
    m_collector.tick(1);
    m_collector.tick(1);
    EXPECT_THAT(log.lines(),
                ElementsAre("debug: Current performance metrics: cpu=12.3, cpu_native=50, gpu=30, gpu_native=60, "
                            "gpu_memory=256, memory=321, handles=40, cpu_system=-5",
                            "debug: Current performance metrics: cpu=12.5, cpu_native=50, gpu=n/a, gpu_native=n/a, "
                            "gpu_memory=n/a, memory=123, handles=40, cpu_system=30"));
}

}  // namespace
}  // namespace vadiz
