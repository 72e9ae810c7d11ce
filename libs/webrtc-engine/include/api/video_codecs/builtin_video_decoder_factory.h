#pragma once

// The engine's software video decoders: VP8, VP9, AV1 (dav1d) and H.264
// (OpenH264).

#include <memory>

#include "api/video_codecs/video_decoder_factory.h"

namespace webrtc {

std::unique_ptr<VideoDecoderFactory> CreateBuiltinVideoDecoderFactory();

}  // namespace webrtc
