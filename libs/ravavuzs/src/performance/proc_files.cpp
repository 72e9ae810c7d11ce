#include "vadiz/performance/proc_files.h"

#include <array>
#include <charconv>
#include <fstream>
#include <sstream>
#include <vector>

namespace vadiz::metrics::proc {

namespace {

constexpr std::string_view kSpaces = " \t";

std::string_view trimLeft(std::string_view text) {
    const auto start = text.find_first_not_of(kSpaces);
    return start == std::string_view::npos ? std::string_view{} : text.substr(start);
}

// Splits on spaces and tabs, skipping runs of them.
std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> result;
    while (!(text = trimLeft(text)).empty()) {
        const auto end = text.find_first_of(kSpaces);
        result.push_back(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end);
    }
    return result;
}

template <class T>
std::optional<T> number(std::string_view word) {
    T value{};
    const auto* end = word.data() + word.size();
    const auto [rest, error] = std::from_chars(word.data(), end, value);
    if (error != std::errc{} || rest != end) {
        return std::nullopt;
    }
    return value;
}

std::string_view firstLine(std::string_view text) {
    return text.substr(0, text.find('\n'));
}

}  // namespace

std::optional<ProcessStat> parseProcessStat(std::string_view text) {
    // The command name sits in parentheses and may itself hold spaces and
    // parentheses; the fields that follow the last ")" are plain.
    text = firstLine(text);
    const auto close = text.rfind(')');
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    const auto fields = words(text.substr(close + 1));
    // fields[0] is field 3 (state): utime is field 14, stime 15, num_threads 20.
    constexpr std::size_t kUtime = 14 - 3;
    constexpr std::size_t kStime = 15 - 3;
    constexpr std::size_t kThreads = 20 - 3;
    if (fields.size() <= kThreads) {
        return std::nullopt;
    }
    const auto user = number<std::uint64_t>(fields[kUtime]);
    const auto system = number<std::uint64_t>(fields[kStime]);
    const auto threads = number<std::int64_t>(fields[kThreads]);
    if (!user || !system || !threads) {
        return std::nullopt;
    }
    return ProcessStat{*user, *system, *threads};
}

std::optional<SystemCpuTimes> parseSystemStat(std::string_view text) {
    std::optional<SystemCpuTimes> result;
    std::int32_t processors = 0;
    while (!text.empty()) {
        const auto line = firstLine(text);
        text = line.size() < text.size() ? text.substr(line.size() + 1) : std::string_view{};
        const auto fields = words(line);
        if (fields.empty() || fields[0].substr(0, 3) != "cpu") {
            continue;
        }
        if (fields[0].size() > 3) {
            if (number<std::uint32_t>(fields[0].substr(3))) {
                ++processors;
            }
            continue;
        }
        // user nice system idle iowait irq softirq steal; guest time is
        // already part of user, so the later columns are left out.
        if (fields.size() < 5) {
            return std::nullopt;
        }
        std::array<std::uint64_t, 8> ticks{};
        for (std::size_t i = 0; i < ticks.size() && i + 1 < fields.size(); ++i) {
            const auto value = number<std::uint64_t>(fields[i + 1]);
            if (!value) {
                return std::nullopt;
            }
            ticks[i] = *value;
        }
        std::uint64_t total = 0;
        for (const auto value : ticks) {
            total += value;
        }
        const std::uint64_t idle = ticks[3] + ticks[4];
        result = SystemCpuTimes{total - idle, total, 0};
    }
    if (!result || processors == 0) {
        return std::nullopt;
    }
    result->processorCount = processors;
    return result;
}

std::optional<std::int64_t> parseStatusNumber(std::string_view text, std::string_view key) {
    while (!text.empty()) {
        const auto line = firstLine(text);
        text = line.size() < text.size() ? text.substr(line.size() + 1) : std::string_view{};
        if (line.size() > key.size() && line.substr(0, key.size()) == key && line[key.size()] == ':') {
            const auto fields = words(line.substr(key.size() + 1));
            return fields.empty() ? std::nullopt : number<std::int64_t>(fields[0]);
        }
    }
    return std::nullopt;
}

std::optional<std::string> readProcFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    std::ostringstream content;
    content << file.rdbuf();
    if (file.bad()) {
        return std::nullopt;
    }
    return std::move(content).str();
}

}  // namespace vadiz::metrics::proc
