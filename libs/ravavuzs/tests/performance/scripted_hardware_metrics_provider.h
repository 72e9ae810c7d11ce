#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "vadiz/performance/hardware_metrics.h"
#include "vadiz/performance/media_usage_registry.h"

namespace vadiz::test {

// Hands out a scripted sequence of samples, one per call, then no sample.
class ScriptedHardwareMetricsProvider final : public metrics::IHardwareMetricsProvider {
public:
    void push(std::optional<metrics::HardwareMetrics> sample) { m_script.push_back(std::move(sample)); }
    std::size_t calls() const { return m_calls; }

    std::optional<metrics::HardwareMetrics> getHardwareMetrics() override {
        ++m_calls;
        if (m_script.empty()) {
            return std::nullopt;
        }
        auto next = std::move(m_script.front());
        m_script.pop_front();
        return next;
    }

private:
    std::deque<std::optional<metrics::HardwareMetrics>> m_script;
    std::size_t m_calls = 0;
};

// A sample with the figures the collector uses; the others are fixed.
inline metrics::HardwareMetrics sample(std::int32_t cpuScore,
                                       std::int32_t memoryMb,
                                       std::optional<std::int8_t> gpuUsage = std::nullopt) {
    metrics::HardwareMetrics metrics;
    metrics.cpu = metrics::CpuUsage{12.5f, 50, 30, 20, cpuScore, 40};
    if (gpuUsage) {
        metrics.gpu = metrics::GpuUsage{*gpuUsage, *gpuUsage * 2, 256};
    }
    metrics.memoryUsageMb.selfUsageMb = memoryMb;
    return metrics;
}

// The media kinds in use, as the transport code would keep them.
class FixedMediaUsageRegistry final : public IMediaUsageRegistry {
public:
    explicit FixedMediaUsageRegistry(std::vector<std::string> kinds) : m_kinds(std::move(kinds)) {}

    void set(std::vector<std::string> kinds) {
        std::lock_guard lock(m_mutex);
        m_kinds = std::move(kinds);
    }
    std::vector<std::string> list() const override {
        std::lock_guard lock(m_mutex);
        return m_kinds;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_kinds;
};

}  // namespace vadiz::test
