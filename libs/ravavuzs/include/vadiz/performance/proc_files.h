#pragma once

// Readers of the Linux /proc texts the load sampler uses. Pure functions over
// the text, so any thread; each returns nothing for text it cannot make sense
// of rather than guessing.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vadiz::metrics::proc {

// From /proc/<pid>/stat: CPU time in clock ticks and the thread count.
struct ProcessStat {
    std::uint64_t userTicks = 0;
    std::uint64_t systemTicks = 0;
    std::int64_t threadCount = 0;

    friend bool operator==(const ProcessStat&, const ProcessStat&) = default;
};

// From /proc/stat: the summed "cpu" line in clock ticks and the number of
// "cpuN" lines (processors online).
struct SystemCpuTimes {
    std::uint64_t busyTicks = 0;
    std::uint64_t totalTicks = 0;
    std::int32_t processorCount = 0;

    friend bool operator==(const SystemCpuTimes&, const SystemCpuTimes&) = default;
};

std::optional<ProcessStat> parseProcessStat(std::string_view text);
std::optional<SystemCpuTimes> parseSystemStat(std::string_view text);

// The number that follows "<key>:" in a /proc/<pid>/status or /proc/meminfo
// text (e.g. "VmRSS" gives the kB figure).
std::optional<std::int64_t> parseStatusNumber(std::string_view text, std::string_view key);

// The whole content of a /proc file (their sizes read as 0, so stat can't
// tell how much to read); nothing when it can't be opened.
std::optional<std::string> readProcFile(const std::filesystem::path& path);

}  // namespace vadiz::metrics::proc
