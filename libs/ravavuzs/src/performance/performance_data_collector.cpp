#include "vadiz/performance/performance_data_collector.h"

#include <algorithm>
#include <numeric>

#include <spdlog/spdlog.h>

namespace vadiz {

namespace {

template <class T>
void raise(std::optional<T>& maximum, T value) {
    maximum = maximum ? std::max(*maximum, value) : value;
}

// Sum over count, truncated toward zero; 0 for an empty series.
std::int64_t average(const std::vector<std::int32_t>& series) {
    if (series.empty()) {
        return 0;
    }
    const std::int64_t sum = std::accumulate(series.begin(), series.end(), std::int64_t{0});
    return sum / static_cast<std::int64_t>(series.size());
}

std::string gpuText(const std::optional<metrics::GpuUsage>& gpu) {
    if (!gpu) {
        return "gpu=n/a, gpu_native=n/a, gpu_memory=n/a";
    }
    return fmt::format("gpu={}, gpu_native={}, gpu_memory={}", static_cast<int>(gpu->usage), gpu->usageNative,
                       gpu->ramMB);
}

}  // namespace

PerformanceDataCollector::PerformanceDataCollector(std::weak_ptr<const IMediaUsageRegistry> mediaUsage,
                                                   metrics::IHardwareMetricsProvider& provider)
    : m_mediaUsage(std::move(mediaUsage)), m_provider(provider) {}

void PerformanceDataCollector::tick(std::optional<std::int32_t> participantCount) {
    const auto sample = m_provider.getHardwareMetrics();
    if (!sample) {
        spdlog::debug("Current performance metrics: n/a");
        return;
    }
    if (!m_statistics) {
        m_statistics.emplace();
    }
    auto& statistics = *m_statistics;
    const auto& cpu = sample->cpu;
    const auto memoryMb = sample->memoryUsageMb.selfUsageMb;

    m_cpuSeries.push_back(cpu.cpuScore);
    m_memorySeries.push_back(memoryMb);
    if (sample->gpu) {
        m_gpuSeries.push_back(sample->gpu->usage);
        raise(statistics.maxGpuUsage, sample->gpu->usage);
    }
    m_averagesStale = true;
    raise(statistics.maxCpuScore, cpu.cpuScore);
    raise(statistics.maxMemoryMb, memoryMb);

    const std::int64_t load =
        std::int64_t{*statistics.maxCpuScore} + 100 * std::int64_t{statistics.maxGpuUsage.value_or(0)};
    if (load > m_peakLoad) {
        statistics.participantsAtPeakLoad = participantCount.value_or(1);
        m_peakLoad = load;
    }

    // Promoted only for the read; once the registry is gone the last list stays.
    if (const auto registry = m_mediaUsage.lock()) {
        statistics.mediaKinds = registry->list();
    }

    spdlog::debug("Current performance metrics: cpu={:.3}, cpu_native={}, {}, memory={}, handles={}, cpu_system={}",
                  cpu.selfUsage, cpu.selfUsageNative, gpuText(sample->gpu), memoryMb, cpu.handles,
                  static_cast<int>(cpu.systemUsage));
}

void PerformanceDataCollector::updateAverages() {
    auto& statistics = *m_statistics;
    statistics.averageCpuScore = static_cast<std::int32_t>(average(m_cpuSeries));
    statistics.averageMemoryMb = static_cast<std::int32_t>(average(m_memorySeries));
    statistics.averageGpuUsage = static_cast<std::int8_t>(average(m_gpuSeries));
    m_averagesStale = false;
}

std::optional<PerformanceDataReport> PerformanceDataCollector::report() {
    if (!m_statistics) {
        return std::nullopt;
    }
    if (m_averagesStale) {
        updateAverages();
    }
    return m_statistics;
}

void PerformanceDataCollector::reset() {
    m_statistics.reset();
    m_cpuSeries.clear();
    m_memorySeries.clear();
    m_gpuSeries.clear();
    m_averagesStale = true;
    m_peakLoad = 0;
}

}  // namespace vadiz
