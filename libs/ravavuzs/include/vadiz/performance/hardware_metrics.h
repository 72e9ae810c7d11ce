#pragma once

// The process load figures the call core samples while a call runs, and the
// platform interface that produces them. The call metrics library is meant to
// own these once it exists; until then the call core carries them here.

#include <cstdint>
#include <optional>

namespace vadiz::metrics {

// CPU load of this process and of the machine at one sample.
struct CpuUsage {
    // This process's CPU time in percent of the whole machine (all cores = 100).
    float selfUsage = 0.0f;
    // The same in percent of one core (can exceed 100), rounded.
    std::int32_t selfUsageNative = 0;
    // Busy share of all processors, percent, truncated.
    std::int8_t systemUsage = 0;
    std::int16_t threadCount = 0;
    // The platform's load score of this process; higher is heavier.
    std::int32_t cpuScore = 0;
    // Open handles (file descriptors) of this process.
    std::int32_t handles = 0;

    friend bool operator==(const CpuUsage&, const CpuUsage&) = default;
};

// Load of the graphics processor, where the platform can tell it.
struct GpuUsage {
    std::int8_t usage = 0;
    std::int32_t usageNative = 0;
    std::int32_t ramMB = 0;

    friend bool operator==(const GpuUsage&, const GpuUsage&) = default;
};

struct MemoryUsage {
    // Physical memory of this process, MiB, truncated.
    std::int32_t selfUsageMb = 0;

    friend bool operator==(const MemoryUsage&, const MemoryUsage&) = default;
};

// One load sample.
struct HardwareMetrics {
    CpuUsage cpu;
    std::optional<GpuUsage> gpu;
    MemoryUsage memoryUsageMb;

    friend bool operator==(const HardwareMetrics&, const HardwareMetrics&) = default;
};

// Produces load samples of this process. CPU figures are differences against
// the previous sample, so a provider keeps state: call it from one thread (or
// task queue) at a time. Owned by the call implementation, outliving every
// user it is lent to.
class IHardwareMetricsProvider {
public:
    virtual ~IHardwareMetricsProvider() = default;

    // No sample at all is a valid answer (the platform could not be read).
    virtual std::optional<HardwareMetrics> getHardwareMetrics() = 0;
};

}  // namespace vadiz::metrics
