#pragma once

#include <filesystem>

#include "vadiz/performance/hardware_metrics.h"
#include "vadiz/performance/proc_files.h"

namespace vadiz::metrics {

// Load samples of this process on Linux, read from /proc: CPU time from
// <root>/self/stat against the machine's ticks in <root>/stat, threads from
// self/stat, memory from VmRSS in self/status, handles as the entries of
// self/fd. No GPU figure. cpuScore is the process's load in percent of one
// core (the same as selfUsageNative). The first sample measures from process
// and system start, later ones from the previous sample. No sample when
// self/stat or stat can't be read. Owned by the call implementation; one
// thread at a time.
class LinuxHardwareMetricsProvider final : public IHardwareMetricsProvider {
public:
    // `procRoot` lets tests point the provider at a prepared tree.
    explicit LinuxHardwareMetricsProvider(std::filesystem::path procRoot = "/proc");

    std::optional<HardwareMetrics> getHardwareMetrics() override;

private:
    std::filesystem::path m_procRoot;
    std::uint64_t m_previousProcessTicks = 0;
    proc::SystemCpuTimes m_previousSystem;
};

}  // namespace vadiz::metrics
