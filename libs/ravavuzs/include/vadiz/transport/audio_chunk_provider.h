#pragma once

// Pull sources of interleaved PCM audio for playback. A playback source
// (AudioChunkProvider) delivers audio in one format of its own; an adaptive
// provider delivers it in whatever format the reader asks for. Both are held
// by shared pointer and read from the playout thread of the audio device that
// plays them, one read at a time.

#include <cstddef>
#include <cstdint>

#include "vadiz/pcm_format.h"

namespace vadiz::transport {

// What a read reports.
enum class AudioChunkStatus : std::int32_t {
    Normal = 0,
    // The source has reached its end; the block may be short.
    EndOfSource = 1,
    // Nothing was delivered.
    Failure = 2,
};

class AudioChunkProvider {
public:
    virtual ~AudioChunkProvider() = default;

    // The format every read delivers.
    virtual PcmFormat getFormat() const = 0;

    // Reads up to `frames` frames into `target` (room for frames × channels
    // samples of the source's format). `framesRead` receives the frames
    // delivered; `position`, when given, the block's position in the source,
    // in frames.
    virtual AudioChunkStatus readChunk(void* target, std::size_t frames, std::size_t& framesRead,
                                       std::int64_t* position = nullptr) = 0;
};

class AudioChunkAdaptiveProvider {
public:
    virtual ~AudioChunkAdaptiveProvider() = default;

    // True when both providers draw on the same source, so that switching
    // playback from one to the other would change nothing.
    virtual bool isSameSource(const AudioChunkAdaptiveProvider& other) const = 0;

    // Reads up to `frames` frames in `format` into `target` (room for
    // frames × format.channels samples). Same results as
    // AudioChunkProvider::readChunk.
    virtual AudioChunkStatus readChunk(const PcmFormat& format, void* target, std::size_t frames,
                                       std::size_t& framesRead, std::int64_t* position = nullptr) = 0;
};

}  // namespace vadiz::transport
