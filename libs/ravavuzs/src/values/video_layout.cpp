#include "vadiz/video_layout.h"

#include <ostream>

#include <fmt/format.h>

#include "vadiz/common/assert.h"

namespace vadiz {

std::string_view getFit(const VideoLayout& layout) {
    switch (layout.fit) {
        case VideoLayout::Fit::CONTAIN:
            return "cn";
        case VideoLayout::Fit::COVER:
            return "cv";
    }
    VADIZ_ASSERT(false);
    return {};
}

std::string toString(const VideoLayout& layout) {
    return fmt::format("p={}:sz={}x{}:fit={}", static_cast<int>(layout.priority), static_cast<unsigned>(layout.width),
                       static_cast<unsigned>(layout.height), getFit(layout));
}

std::size_t hash_value(const VideoLayout& layout) {
    return static_cast<std::size_t>(layout.width) ^ (static_cast<std::size_t>(layout.height) << 16) ^
           (static_cast<std::size_t>(static_cast<std::int64_t>(layout.priority)) << 32) ^
           (static_cast<std::size_t>(layout.fit) << 40);
}

std::ostream& operator<<(std::ostream& os, const VideoLayout& layout) { return os << toString(layout); }

}  // namespace vadiz
