#pragma once

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

namespace vadiz {

namespace detail {

inline std::string withBodyPlaceholder(std::string_view format) {
    constexpr std::string_view kTail = "\n{}";
    std::string result(format);
    if (!format.ends_with(kTail)) result += kTail;
    return result;
}

inline std::string_view withoutBodyPlaceholder(std::string_view format) {
    constexpr std::string_view kTail = "\n{}";
    if (format.ends_with(kTail)) format.remove_suffix(kTail.size());
    return format;
}

template <typename Tuple, std::size_t... I>
std::string formatHead(std::string_view format, const Tuple& args, std::index_sequence<I...>) {
    return fmt::vformat(format, fmt::make_format_args(std::get<I>(args)...));
}

}  // namespace detail

// Logs a message whose last argument is a (multi-line) body that only debug
// logs want: when the default logger takes `level`, the whole message is
// logged at `level` with the body on the following lines; otherwise the
// format's trailing "\n{}" is dropped and the rest is logged at info level.
// `args` are the format's arguments, the body last.
template <typename... Args>
void logWithBody(spdlog::level::level_enum level, std::string_view format, const Args&... args) {
    static_assert(sizeof...(Args) >= 1, "the body is the last argument");
    auto* logger = spdlog::default_logger_raw();
    if (logger->should_log(level)) {
        logger->log(level, fmt::runtime(detail::withBodyPlaceholder(format)), args...);
        return;
    }
    const auto all = std::forward_as_tuple(args...);
    const std::string head = detail::formatHead(detail::withoutBodyPlaceholder(format), all,
                                                std::make_index_sequence<sizeof...(Args) - 1>{});
    logger->log(spdlog::level::info, spdlog::string_view_t(head.data(), head.size()));
}

}  // namespace vadiz
