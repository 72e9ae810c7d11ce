#pragma once

// How the video adaptation controller changes the outgoing camera video: the
// WebRTC session implements it over its video settings (keeping an override
// next to the configured settings). Owned by the controller; called on the
// WebRTC signaling thread, never while the controller holds its lock.

#include <cstdint>

#include "vadiz/config/config_enums.h"

namespace vadiz::adaptation {

// Caps for the video encoder.
struct VideoLimits {
  std::int32_t maxBitrate = 0;    // bits per second
  std::int32_t maxDimension = 0;  // pixels of the larger frame side

  friend bool operator==(const VideoLimits&, const VideoLimits&) = default;
};

class VideoAdaptationCallbackInterface {
public:
  // Overrides the video settings' maximum dimension and bitrate.
  virtual void setVideoLimits(const VideoLimits& limits) = 0;
  // Overrides the scalability mode; UNKNOWN removes the override's mode.
  virtual void setScalabilityMode(VideoScalabilityMode mode) = 0;
  // Drops every override made through this interface.
  virtual void resetVideoSettings() = 0;

  virtual ~VideoAdaptationCallbackInterface() = default;
};

}  // namespace vadiz::adaptation
