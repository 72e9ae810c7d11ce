#include "vadiz/performance/linux_hardware_metrics_provider.h"

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vadiz::metrics {
namespace {

TEST(ProcFiles, ProcessStatSkipsACommandNameWithSpacesAndParentheses) {
    const auto stat = proc::parseProcessStat(
        "4242 (my (odd) proc) S 1 4242 4242 0 -1 4194560 900 0 0 0 "
        "150 25 0 0 20 0 7 0 12345 1000000 2000 18446744073709551615\n");
    ASSERT_TRUE(stat.has_value());
    EXPECT_EQ(*stat, (proc::ProcessStat{150, 25, 7}));
}

TEST(ProcFiles, MalformedTextGivesNothing) {
    EXPECT_EQ(proc::parseProcessStat(""), std::nullopt);
    EXPECT_EQ(proc::parseProcessStat("4242 (name S 1 2 3"), std::nullopt);
    EXPECT_EQ(proc::parseProcessStat("4242 (name) S 1 4242 4242 0 -1 4194560 900 0 0 0 150"), std::nullopt);
    EXPECT_EQ(proc::parseProcessStat("1 (x) S 1 1 1 0 -1 0 0 0 0 0 -150 25 0 0 20 0 7 0 1"), std::nullopt);
    EXPECT_EQ(proc::parseSystemStat(""), std::nullopt);
    EXPECT_EQ(proc::parseSystemStat("cpu  1 2 x 4\ncpu0 1 2 3 4\n"), std::nullopt);
    EXPECT_EQ(proc::parseSystemStat("cpu  1 2 3 4\n"), std::nullopt);  // no processor lines
    EXPECT_EQ(proc::parseStatusNumber("Name:\tx\nVmRSS:\n", "VmRSS"), std::nullopt);
    EXPECT_EQ(proc::parseStatusNumber("VmRSSx:\t5 kB\n", "VmRSS"), std::nullopt);
}

TEST(ProcFiles, SystemStatSumsTheCpuLineAndCountsProcessors) {
    const auto stat = proc::parseSystemStat(
        "cpu  100 10 50 800 40 5 5 0 30 0\n"
        "cpu0 50 5 25 400 20 3 2 0 15 0\n"
        "cpu1 50 5 25 400 20 2 3 0 15 0\n"
        "intr 12345 0 0\nctxt 999\nbtime 1700000000\n");
    ASSERT_TRUE(stat.has_value());
    // Guest time (30) is already inside user time and is not counted twice.
    EXPECT_EQ(*stat, (proc::SystemCpuTimes{170, 1010, 2}));
}

TEST(ProcFiles, StatusNumberFollowsItsKey) {
    const std::string status = "Name:\tcall\nThreads:\t12\nVmRSS:\t  204800 kB\nVmSwap:\t0 kB\n";
    EXPECT_EQ(proc::parseStatusNumber(status, "VmRSS"), 204800);
    EXPECT_EQ(proc::parseStatusNumber(status, "Threads"), 12);
    EXPECT_EQ(proc::parseStatusNumber(status, "VmHWM"), std::nullopt);
}

// A /proc tree of our own making, so the figures are known exactly.
class FakeProc {
public:
    FakeProc() {
        m_root = std::filesystem::temp_directory_path() /
                 ("tovimo-proc-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root / "self" / "fd");
        for (const char* fd : {"0", "1", "2", "7"}) {
            std::ofstream(m_root / "self" / "fd" / fd) << "";
        }
    }
    ~FakeProc() { std::filesystem::remove_all(m_root); }

    void write(const std::string& name, const std::string& content) { std::ofstream(m_root / name) << content; }

    void set(std::uint64_t utime, std::uint64_t stime, std::uint64_t busy, std::uint64_t idle) {
        write("self/stat", "77 (call) R 1 77 77 0 -1 0 0 0 0 0 " + std::to_string(utime) + " " + std::to_string(stime) +
                               " 0 0 20 0 9 0 100\n");
        // Four processors; busy ticks as user time.
        write("stat", "cpu  " + std::to_string(busy) + " 0 0 " + std::to_string(idle) +
                          " 0 0 0 0 0 0\ncpu0 0 0 0 0\ncpu1 0 0 0 0\ncpu2 0 0 0 0\ncpu3 0 0 0 0\n");
    }

    const std::filesystem::path& root() const { return m_root; }

private:
    std::filesystem::path m_root;
};

TEST(LinuxHardwareMetricsProvider, MeasuresAgainstThePreviousSample) {
    FakeProc proc;
    proc.write("self/status", "Name:\tcall\nVmRSS:\t  309247 kB\n");
    LinuxHardwareMetricsProvider provider(proc.root());

    // First sample: since process and system start. 100 process ticks over
    // 4000 machine ticks = 1000 ticks per core: 10% of a core, 2.5% overall.
    proc.set(60, 40, 1000, 3000);
    auto metrics = provider.getHardwareMetrics();
    ASSERT_TRUE(metrics.has_value());
    EXPECT_EQ(metrics->cpu.selfUsageNative, 10);
    EXPECT_FLOAT_EQ(metrics->cpu.selfUsage, 2.5f);
    EXPECT_EQ(metrics->cpu.systemUsage, 25);
    EXPECT_EQ(metrics->cpu.cpuScore, 10);
    EXPECT_EQ(metrics->cpu.threadCount, 9);
    EXPECT_EQ(metrics->cpu.handles, 4);
    EXPECT_EQ(metrics->memoryUsageMb.selfUsageMb, 301);  // 309247 kB, truncated
    EXPECT_FALSE(metrics->gpu.has_value());

    // Then 150 more process ticks while the machine had 400 (100 per core):
    // one and a half cores busy; 300 of those 400 machine ticks were busy.
    proc.set(160, 90, 1300, 3100);
    metrics = provider.getHardwareMetrics();
    ASSERT_TRUE(metrics.has_value());
    EXPECT_EQ(metrics->cpu.selfUsageNative, 150);
    EXPECT_FLOAT_EQ(metrics->cpu.selfUsage, 37.5f);
    EXPECT_EQ(metrics->cpu.systemUsage, 75);

    // No time passed: no load can be told.
    metrics = provider.getHardwareMetrics();
    ASSERT_TRUE(metrics.has_value());
    EXPECT_EQ(metrics->cpu.selfUsageNative, 0);
    EXPECT_EQ(metrics->cpu.systemUsage, 0);
}

TEST(LinuxHardwareMetricsProvider, UnreadableFilesGiveNoSampleOrZeroMemory) {
    FakeProc proc;
    LinuxHardwareMetricsProvider provider(proc.root());
    EXPECT_EQ(provider.getHardwareMetrics(), std::nullopt);  // nothing written yet

    proc.set(1, 1, 10, 10);
    const auto metrics = provider.getHardwareMetrics();
    ASSERT_TRUE(metrics.has_value());
    EXPECT_EQ(metrics->memoryUsageMb.selfUsageMb, 0);  // no status file

    proc.write("stat", "garbage\n");
    EXPECT_EQ(provider.getHardwareMetrics(), std::nullopt);
    EXPECT_EQ(LinuxHardwareMetricsProvider("/nonexistent-proc-root").getHardwareMetrics(), std::nullopt);
}

TEST(LinuxHardwareMetricsProvider, ReadsPlausibleFiguresOfThisProcess) {
    // Three threads of our own that stay alive while the sample is taken.
    std::mutex mutex;
    std::condition_variable released;
    bool done = false;
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i) {
        threads.emplace_back([&] {
            std::unique_lock lock(mutex);
            released.wait(lock, [&] { return done; });
        });
    }
    // Some memory of our own that is surely resident.
    std::vector<char> ballast(32 * 1024 * 1024, 1);

    LinuxHardwareMetricsProvider provider;
    const auto first = provider.getHardwareMetrics();
    const auto second = provider.getHardwareMetrics();
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    released.notify_all();
    for (auto& thread : threads) {
        thread.join();
    }

    for (const auto& metrics : {first, second}) {
        ASSERT_TRUE(metrics.has_value());
        EXPECT_GE(metrics->cpu.threadCount, 4);
        EXPECT_GE(metrics->cpu.handles, 1);
        EXPECT_GE(metrics->memoryUsageMb.selfUsageMb, 32);
        EXPECT_GE(metrics->cpu.selfUsage, 0.0f);
        EXPECT_LE(metrics->cpu.selfUsage, 100.0f);
        EXPECT_GE(metrics->cpu.selfUsageNative, 0);
        EXPECT_GE(metrics->cpu.systemUsage, 0);
        EXPECT_LE(metrics->cpu.systemUsage, 100);
        EXPECT_EQ(metrics->cpu.cpuScore, metrics->cpu.selfUsageNative);
        EXPECT_FALSE(metrics->gpu.has_value());
    }
    EXPECT_EQ(ballast[ballast.size() / 2], 1);
}

}  // namespace
}  // namespace vadiz::metrics
