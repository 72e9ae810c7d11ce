#include "vadiz/resampling_pcm_data_source.h"

#include <algorithm>
#include <string>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "common_audio/resampler/push_resampler.h"
#include "vadiz/common/assert.h"

namespace vadiz {

using transport::AudioChunkStatus;

ResamplingPcmDataSourceNonOwning::ResamplingPcmDataSourceNonOwning(transport::AudioChunkProvider* source)
    : m_source(source), m_resampler(std::make_unique<webrtc::PushResampler<std::int16_t>>()) {
    VADIZ_ASSERT(m_source);
}

ResamplingPcmDataSourceNonOwning::~ResamplingPcmDataSourceNonOwning() = default;

bool ResamplingPcmDataSourceNonOwning::isSameSource(const transport::AudioChunkAdaptiveProvider& other) const {
    const auto* resampling = dynamic_cast<const ResamplingPcmDataSourceNonOwning*>(&other);
    return resampling != nullptr && m_source != nullptr && resampling->m_source == m_source;
}

AudioChunkStatus ResamplingPcmDataSourceNonOwning::readChunk(const PcmFormat& format, void* target, std::size_t frames,
                                                             std::size_t& framesRead, std::int64_t* position) {
    framesRead = 0;
    if (m_source == nullptr) return AudioChunkStatus::Failure;
    const PcmFormat sourceFormat = m_source->getFormat();
    if (sourceFormat == format) {
        m_pending.clear();
        m_pendingFormats.reset();
        const AudioChunkStatus status = m_source->readChunk(target, frames, framesRead, position);
        if (status == AudioChunkStatus::Failure) framesRead = 0;
        // A source that claims more than was asked must not make us report
        // memory it never wrote.
        framesRead = std::min(framesRead, frames);
        return status;
    }
    if (frames != 0 && target == nullptr) return AudioChunkStatus::Failure;
    return convert(sourceFormat, format, static_cast<std::int16_t*>(target), frames, framesRead, position);
}

AudioChunkStatus ResamplingPcmDataSourceNonOwning::convert(const PcmFormat& sourceFormat, const PcmFormat& format,
                                                           std::int16_t* target, std::size_t frames,
                                                           std::size_t& framesRead, std::int64_t* position) {
    // A rate below 100 Hz would make the 10 ms block empty.
    if (sourceFormat.sampleRate < 100 || sourceFormat.channels == 0 || sourceFormat.bitsPerSample <= 0) {
        logRefusal(sourceFormat, format,
                   fmt::format("ResamplingPcmDataSourceNonOwning got unusable source format: {}", sourceFormat));
        return AudioChunkStatus::Failure;
    }
    if (format.bitsPerSample != 16 || sourceFormat.bitsPerSample != 16) {
        logRefusal(sourceFormat, format, "ResamplingPcmDataSourceNonOwning does not support non-16 bit PCM");
        return AudioChunkStatus::Failure;
    }
    const std::uint64_t inChannels = sourceFormat.channels;
    const std::uint64_t outChannels = format.channels;
    const bool channelsSupported =
        inChannels == outChannels || (inChannels == 1 && outChannels == 2) || (inChannels == 2 && outChannels == 1);
    if (!channelsSupported) {
        logRefusal(sourceFormat, format,
                   fmt::format("ResamplingPcmDataSourceNonOwning from {} channels input to {} channels output is not "
                               "supported",
                               inChannels, outChannels));
        return AudioChunkStatus::Failure;
    }
    if (m_resampler->InitializeIfNeeded(sourceFormat.sampleRate, format.sampleRate,
                                        static_cast<std::size_t>(outChannels)) != 0) {
        logRefusal(sourceFormat, format,
                   fmt::format("ResamplingPcmDataSourceNonOwning cannot initialize resampler for inSampleRate: {}, "
                               "outSampleRate: {}, outChannels: {}",
                               sourceFormat.sampleRate, format.sampleRate, outChannels));
        return AudioChunkStatus::Failure;
    }
    m_lastRefused.reset();

    const auto formats = std::make_pair(sourceFormat, format);
    if (m_pendingFormats != formats) {
        // Leftovers of another conversion would play in the wrong format.
        m_pending.clear();
        m_pendingFormats = formats;
    }
    const auto channels = static_cast<std::size_t>(outChannels);
    if (m_pending.size() >= frames * channels) {
        framesRead = takePending(target, frames, channels);
        return AudioChunkStatus::Normal;
    }

    const auto blockFrames = static_cast<std::size_t>(sourceFormat.sampleRate / 100);
    const auto sourceChannels = static_cast<std::size_t>(inChannels);
    m_block.assign(blockFrames * sourceChannels, 0);
    std::size_t got = 0;
    const AudioChunkStatus status = m_source->readChunk(m_block.data(), blockFrames, got, position);
    if (status == AudioChunkStatus::Failure) return AudioChunkStatus::Failure;
    got = std::min(got, blockFrames);
    if (got < blockFrames && status != AudioChunkStatus::EndOfSource) {
        spdlog::warn("ResamplingPcmDataSourceNonOwning got unfull audio frame: {} of expected {}", got, blockFrames);
    }
    // The rest of the block is already silence.

    m_mixed.resize(blockFrames * channels);
    if (sourceChannels == channels) {
        std::copy(m_block.begin(), m_block.end(), m_mixed.begin());
    } else if (sourceChannels == 2) {
        for (std::size_t i = 0; i < blockFrames; ++i) {
            // Integer division rounds toward zero.
            m_mixed[i] = static_cast<std::int16_t>((m_block[2 * i] + m_block[2 * i + 1]) / 2);
        }
    } else {
        for (std::size_t i = 0; i < blockFrames; ++i) {
            m_mixed[2 * i] = m_block[i];
            m_mixed[2 * i + 1] = m_block[i];
        }
    }

    // A block can yield one frame more than its share when the rates do not
    // divide evenly.
    const std::size_t outCapacity =
        (blockFrames * static_cast<std::size_t>(format.sampleRate) / static_cast<std::size_t>(sourceFormat.sampleRate) +
         2) *
        channels;
    m_resampled.resize(outCapacity);
    const int produced = m_resampler->Resample(m_mixed.data(), m_mixed.size(), m_resampled.data(), m_resampled.size());
    if (produced < 0) {
        spdlog::error("ResamplingPcmDataSourceNonOwning failed to resample a block of {} frames", blockFrames);
        return AudioChunkStatus::Failure;
    }
    m_pending.insert(m_pending.end(), m_resampled.begin(), m_resampled.begin() + produced);
    framesRead = takePending(target, frames, channels);
    return status;
}

std::size_t ResamplingPcmDataSourceNonOwning::takePending(std::int16_t* target, std::size_t frames,
                                                          std::size_t channels) {
    const std::size_t count = std::min(frames, m_pending.size() / channels);
    const std::size_t samples = count * channels;
    std::copy_n(m_pending.begin(), samples, target);
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(samples));
    return count;
}

void ResamplingPcmDataSourceNonOwning::logRefusal(const PcmFormat& sourceFormat, const PcmFormat& format,
                                                  const std::string& text) {
    const auto formats = std::make_pair(sourceFormat, format);
    if (m_lastRefused == formats) return;
    m_lastRefused = formats;
    spdlog::error("{}", text);
}

ResamplingPcmDataSource::ResamplingPcmDataSource(std::shared_ptr<transport::AudioChunkProvider> source)
    : ResamplingPcmDataSourceNonOwning(source.get()), m_sourceRef(std::move(source)) {}

ResamplingPcmDataSource::~ResamplingPcmDataSource() = default;

}  // namespace vadiz
