#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vadiz/performance/hardware_metrics.h"
#include "vadiz/performance/media_usage_registry.h"

namespace vadiz {

// How heavy one call was on this machine, for the end-of-call statistics.
// A plain value.
struct PerformanceDataReport {
    std::optional<std::int32_t> maxCpuScore;
    std::optional<std::int32_t> averageCpuScore;
    std::optional<std::int32_t> maxMemoryMb;
    std::optional<std::int32_t> averageMemoryMb;
    // Participants in the conversation when the load (CPU score + 100 x GPU
    // usage) last reached a new high.
    std::optional<std::int32_t> participantsAtPeakLoad;
    std::optional<std::int8_t> maxGpuUsage;
    std::optional<std::int8_t> averageGpuUsage;
    std::optional<std::vector<std::string>> mediaKinds;

    friend bool operator==(const PerformanceDataReport&, const PerformanceDataReport&) = default;
};

// Keeps a call's load samples between the periodic ticks and sums them up at
// the end: series, maxima, averages and the participant count at peak load.
// Owned by the call implementation (one per implementation) and called only
// from its task queue, so it has no lock of its own. The provider is lent and
// must outlive the collector; the media-usage registry is held weakly.
class PerformanceDataCollector {
public:
    PerformanceDataCollector(std::weak_ptr<const IMediaUsageRegistry> mediaUsage,
                             metrics::IHardwareMetricsProvider& provider);

    // Takes one sample; `participantCount` is empty while there is no
    // conversation (a peak then counts one participant).
    void tick(std::optional<std::int32_t> participantCount);
    // Nothing until a tick got a sample since construction or the last reset.
    std::optional<PerformanceDataReport> report();
    void reset();

private:
    void updateAverages();

    std::weak_ptr<const IMediaUsageRegistry> m_mediaUsage;
    metrics::IHardwareMetricsProvider& m_provider;
    std::optional<PerformanceDataReport> m_statistics;
    std::vector<std::int32_t> m_cpuSeries;
    std::vector<std::int32_t> m_memorySeries;
    std::vector<std::int32_t> m_gpuSeries;
    bool m_averagesStale = true;
    // Wider than the figures it sums, so the sum can't overflow.
    std::int64_t m_peakLoad = 0;
};

}  // namespace vadiz
