#pragma once

// AV1 decoding through dav1d.

#include <memory>

#include "api/video_codecs/video_decoder.h"

namespace webrtc {

std::unique_ptr<VideoDecoder> CreateDav1dDecoder();

}  // namespace webrtc
