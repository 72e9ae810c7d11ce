#pragma once

// How many steps a video stream has been lowered in resolution and in frame
// rate. Plain value; any thread.

#include <string>

namespace webrtc {

struct VideoAdaptationCounters {
  int Total() const { return resolution_adaptations + fps_adaptations; }
  // "{ res=1 fps=0 }".
  std::string ToString() const {
    return "{ res=" + std::to_string(resolution_adaptations) + " fps=" + std::to_string(fps_adaptations) + " }";
  }

  friend bool operator==(const VideoAdaptationCounters&, const VideoAdaptationCounters&) = default;

  int resolution_adaptations = 0;
  int fps_adaptations = 0;
};

}  // namespace webrtc
