#pragma once

// Our echo detector: how strongly the capture signal's power follows the
// render signal's power at some delay (0..500 ms), as a likelihood 0..1.

#include "api/scoped_refptr.h"
#include "modules/audio_processing/include/audio_processing.h"

namespace webrtc {
inline namespace audio_layer {

rtc::scoped_refptr<EchoDetector> CreateEchoDetector();

}  // namespace audio_layer
}  // namespace webrtc
