#pragma once

// A picture size in pixels, as a decoder reports it for a video stream. A
// size with a zero or negative side holds no picture. Plain value; any thread.

#include <cstdint>

namespace vadiz::math::geometry {

struct Size {
    std::int32_t width = 0;
    std::int32_t height = 0;

    bool isEmpty() const { return width <= 0 || height <= 0; }

    friend bool operator==(const Size&, const Size&) = default;
};

}  // namespace vadiz::math::geometry
