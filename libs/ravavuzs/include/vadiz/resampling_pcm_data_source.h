#pragma once

// Adapts a playback source that delivers PCM in one format of its own to a
// playout device that asks for another: each read pulls one 10 ms block from
// the source, converts channels (1->2, 2->1) and sample rate, and delivers
// 16-bit interleaved audio in the requested format.
//
// Owned by whoever plays it (the speaker adapter holds it by shared pointer);
// read from that device's playout thread only, one read at a time.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "vadiz/pcm_format.h"
#include "vadiz/transport/audio_chunk_provider.h"

namespace webrtc {
template <typename T>
class PushResampler;
}  // namespace webrtc

namespace vadiz {

// The conversion over a plain pointer: the caller keeps the source alive.
class ResamplingPcmDataSourceNonOwning : public transport::AudioChunkAdaptiveProvider {
public:
    explicit ResamplingPcmDataSourceNonOwning(transport::AudioChunkProvider* source);
    ~ResamplingPcmDataSourceNonOwning() override;

    ResamplingPcmDataSourceNonOwning(const ResamplingPcmDataSourceNonOwning&) = delete;
    ResamplingPcmDataSourceNonOwning& operator=(const ResamplingPcmDataSourceNonOwning&) = delete;

    // True when `other` is a resampling source (owning or not) over the same
    // source object.
    bool isSameSource(const transport::AudioChunkAdaptiveProvider& other) const override;

    // Passes straight to the source when the formats match. Otherwise serves
    // only 16-bit output, same channel count or 1<->2; anything else, a source
    // format with a zero field or a source failure gives Failure and 0
    // frames. `position` is written as the source reports it for the block it
    // read.
    transport::AudioChunkStatus readChunk(const PcmFormat& format, void* target, std::size_t frames,
                                          std::size_t& framesRead, std::int64_t* position = nullptr) override;

private:
    transport::AudioChunkStatus convert(const PcmFormat& sourceFormat, const PcmFormat& format, std::int16_t* target,
                                        std::size_t frames, std::size_t& framesRead, std::int64_t* position);
    std::size_t takePending(std::int16_t* target, std::size_t frames, std::size_t channels);
    // Logs a refusal once per pair of formats; a misfit source is read a
    // hundred times a second.
    void logRefusal(const PcmFormat& sourceFormat, const PcmFormat& format, const std::string& text);

    transport::AudioChunkProvider* m_source;
    std::unique_ptr<webrtc::PushResampler<std::int16_t>> m_resampler;
    std::vector<std::int16_t> m_block;
    std::vector<std::int16_t> m_mixed;
    std::vector<std::int16_t> m_resampled;
    // Converted frames the reader did not take yet, in m_pendingFormat.
    std::vector<std::int16_t> m_pending;
    std::optional<std::pair<PcmFormat, PcmFormat>> m_pendingFormats;
    std::optional<std::pair<PcmFormat, PcmFormat>> m_lastRefused;
};

// The owning variant: keeps a shared reference to its source for its whole
// life. Made by AudioDeviceModuleFactory::createResamplingPcmDataSource.
class ResamplingPcmDataSource : public ResamplingPcmDataSourceNonOwning {
public:
    // An empty source is reported; the object then never reads and every read
    // fails.
    explicit ResamplingPcmDataSource(std::shared_ptr<transport::AudioChunkProvider> source);
    ~ResamplingPcmDataSource() override;

private:
    std::shared_ptr<transport::AudioChunkProvider> m_sourceRef;
};

}  // namespace vadiz
