#pragma once

// The call core's audio device module factory. The audio device manager owns
// it; the speaker adapter reaches it through a weak pointer. For now it only
// wraps playback sources for the playout device; the device modules
// themselves come with the audio device work.

#include <memory>

#include "vadiz/transport/audio_chunk_provider.h"

namespace vadiz {

class AudioDeviceModuleFactory {
public:
    virtual ~AudioDeviceModuleFactory() = default;

    // Wraps `source` in a resampling source that delivers its audio in any
    // requested format. The result holds its own reference to the source and
    // may outlive the factory; no factory state is used and no lock taken.
    std::unique_ptr<transport::AudioChunkAdaptiveProvider> createResamplingPcmDataSource(
        std::shared_ptr<transport::AudioChunkProvider> source) const;
};

}  // namespace vadiz
