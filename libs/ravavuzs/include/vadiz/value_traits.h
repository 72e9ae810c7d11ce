#pragma once

// Glue that makes the call core's value types hashable by std::hash and
// printable by fmt. A value type declares `hash_value` and `toString` in
// namespace vadiz; these macros, used at global scope after those
// declarations, forward to them.

#include <cstddef>
#include <functional>
#include <string_view>

#include <fmt/format.h>

#define VADIZ_HASH_BY_VALUE(Type)                                                              \
    template <>                                                                                \
    struct std::hash<Type> {                                                                   \
        std::size_t operator()(const Type& value) const noexcept { return ::vadiz::hash_value(value); } \
    }

#define VADIZ_FORMAT_AS_STRING(Type)                                                           \
    template <>                                                                                \
    struct fmt::formatter<Type> : fmt::formatter<std::string_view> {                           \
        template <typename FormatContext>                                                      \
        auto format(const Type& value, FormatContext& ctx) const -> decltype(ctx.out()) {      \
            const auto text = ::vadiz::toString(value);                                        \
            return fmt::formatter<std::string_view>::format(std::string_view(text), ctx);      \
        }                                                                                      \
    }
