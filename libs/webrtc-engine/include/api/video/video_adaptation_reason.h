#pragma once

// Why a video stream's resolution or frame rate was lowered.

namespace webrtc {

enum class VideoAdaptationReason { kQuality, kCpu };

}  // namespace webrtc
