#pragma once

// A width and height in pixels that a decoder or encoder selector is told
// about; 0x0 means unknown. Plain value.

namespace webrtc {

class RenderResolution {
public:
  constexpr RenderResolution() = default;
  constexpr RenderResolution(int width, int height) : m_width(width), m_height(height) {}

  constexpr bool Valid() const { return m_width > 0 && m_height > 0; }
  constexpr int Width() const { return m_width; }
  constexpr int Height() const { return m_height; }

  friend constexpr bool operator==(const RenderResolution&, const RenderResolution&) = default;

private:
  int m_width = 0;
  int m_height = 0;
};

}  // namespace webrtc
