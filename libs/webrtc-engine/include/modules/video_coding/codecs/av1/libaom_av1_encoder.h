#pragma once

// AV1 main profile encoding through libaom in real-time mode.

#include <memory>

#include "api/video_codecs/scalability_mode.h"
#include "api/video_codecs/video_encoder.h"

namespace webrtc {

std::unique_ptr<VideoEncoder> CreateLibaomAv1Encoder();
// L1T1 only.
bool LibaomAv1EncoderSupportsScalabilityMode(ScalabilityMode mode);

}  // namespace webrtc
