#pragma once

// The capture device whose sound is shared when the user shares audio from a
// device; the screen-sharing model hands it to the call core. Plain value;
// any thread.

#include <string>

namespace vadiz {

struct RecordingDeviceAudioCaptureTarget {
    std::string name;  // empty: no device

    bool empty() const { return name.empty(); }

    // Byte by byte: names differing in letter case are different devices.
    friend bool operator==(const RecordingDeviceAudioCaptureTarget&, const RecordingDeviceAudioCaptureTarget&) = default;
};

}  // namespace vadiz
