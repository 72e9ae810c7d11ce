#pragma once

// How the call screen wants one remote video stream: size, priority and how
// the picture fits its tile. The conversation state keeps one per requested
// stream and sends its text form ("p=1:sz=640x360:fit=cv") in display-layout
// updates. Plain value; any thread.

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include "vadiz/value_traits.h"

namespace vadiz {

struct VideoLayout {
    enum class Fit : std::uint8_t { CONTAIN = 0, COVER = 1 };

    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::int8_t priority = 0;
    Fit fit = Fit::CONTAIN;

    friend bool operator==(const VideoLayout&, const VideoLayout&) = default;
};

// "cn" or "cv"; an unknown fit is reported and gives the empty text.
std::string_view getFit(const VideoLayout& layout);

// "p={priority}:sz={width}x{height}:fit={code}".
std::string toString(const VideoLayout& layout);

std::size_t hash_value(const VideoLayout& layout);

std::ostream& operator<<(std::ostream& os, const VideoLayout& layout);

}  // namespace vadiz

VADIZ_HASH_BY_VALUE(vadiz::VideoLayout);
VADIZ_FORMAT_AS_STRING(vadiz::VideoLayout);
