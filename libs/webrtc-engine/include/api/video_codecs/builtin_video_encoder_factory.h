#pragma once

// The engine's software video encoders, in order of preference: VP8, VP9
// profile 0, AV1 (libaom) and H.264 constrained baseline (OpenH264).

#include <memory>

#include "api/video_codecs/video_encoder_factory.h"

namespace webrtc {

std::unique_ptr<VideoEncoderFactory> CreateBuiltinVideoEncoderFactory();

}  // namespace webrtc
