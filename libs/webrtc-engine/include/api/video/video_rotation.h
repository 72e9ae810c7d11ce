#pragma once

// How far clockwise a frame must be turned to be shown upright.

namespace webrtc {

enum VideoRotation {
  kVideoRotation_0 = 0,
  kVideoRotation_90 = 90,
  kVideoRotation_180 = 180,
  kVideoRotation_270 = 270,
};

}  // namespace webrtc
