#include "vadiz/performance/linux_hardware_metrics_provider.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <system_error>

namespace vadiz::metrics {

namespace {

template <class T>
T clampTo(double value) {
    if (!(value >= static_cast<double>(std::numeric_limits<T>::min()))) {  // NaN as well
        return std::numeric_limits<T>::min();
    }
    if (value >= static_cast<double>(std::numeric_limits<T>::max())) {
        return std::numeric_limits<T>::max();
    }
    return static_cast<T>(value);
}

std::int32_t countEntries(const std::filesystem::path& directory) {
    std::error_code error;
    std::filesystem::directory_iterator it(directory, error);
    std::int32_t count = 0;
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        ++count;
    }
    return count;
}

}  // namespace

LinuxHardwareMetricsProvider::LinuxHardwareMetricsProvider(std::filesystem::path procRoot)
    : m_procRoot(std::move(procRoot)) {}

std::optional<HardwareMetrics> LinuxHardwareMetricsProvider::getHardwareMetrics() {
    const auto selfStatText = proc::readProcFile(m_procRoot / "self" / "stat");
    const auto systemStatText = proc::readProcFile(m_procRoot / "stat");
    if (!selfStatText || !systemStatText) {
        return std::nullopt;
    }
    const auto process = proc::parseProcessStat(*selfStatText);
    const auto system = proc::parseSystemStat(*systemStatText);
    if (!process || !system) {
        return std::nullopt;
    }

    // Counters only grow; a smaller value (another boot's file, a wrap) restarts the difference.
    const std::uint64_t processTicks = process->userTicks + process->systemTicks;
    const std::uint64_t processDelta =
        processTicks >= m_previousProcessTicks ? processTicks - m_previousProcessTicks : processTicks;
    const bool systemGrew = system->totalTicks >= m_previousSystem.totalTicks &&
                            system->busyTicks >= m_previousSystem.busyTicks;
    const std::uint64_t totalDelta = systemGrew ? system->totalTicks - m_previousSystem.totalTicks : system->totalTicks;
    const std::uint64_t busyDelta = systemGrew ? system->busyTicks - m_previousSystem.busyTicks : system->busyTicks;
    m_previousProcessTicks = processTicks;
    m_previousSystem = *system;

    HardwareMetrics metrics;
    auto& cpu = metrics.cpu;
    if (totalDelta > 0) {
        const double processors = system->processorCount;
        // The process's ticks against the ticks one core had in the same time.
        const double fraction = static_cast<double>(processDelta) * processors / static_cast<double>(totalDelta);
        cpu.selfUsageNative = clampTo<std::int32_t>(std::round(fraction * 100.0));
        cpu.selfUsage = static_cast<float>(fraction / processors * 100.0);
        cpu.systemUsage =
            clampTo<std::int8_t>(std::trunc(static_cast<double>(busyDelta) * 100.0 / static_cast<double>(totalDelta)));
    }
    cpu.cpuScore = cpu.selfUsageNative;
    cpu.threadCount = clampTo<std::int16_t>(static_cast<double>(process->threadCount));
    cpu.handles = countEntries(m_procRoot / "self" / "fd");

    if (const auto status = proc::readProcFile(m_procRoot / "self" / "status")) {
        if (const auto rssKb = proc::parseStatusNumber(*status, "VmRSS")) {
            metrics.memoryUsageMb.selfUsageMb = clampTo<std::int32_t>(static_cast<double>(*rssKb / 1024));
        }
    }
    return metrics;
}

}  // namespace vadiz::metrics
