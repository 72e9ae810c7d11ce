#pragma once

// Sinks that record what reaches them, and frames to feed sources with.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "api/media_stream_interface.h"
#include "api/video/i420_buffer.h"
#include "api/video/video_frame.h"
#include "api/video/video_sink_interface.h"

namespace tracks_test {

// An I420 frame with every luma sample at `luma` and chroma at `chroma`.
inline webrtc::VideoFrame makeFrame(int width, int height, int64_t timestampUs = 0, uint8_t luma = 200,
                                    uint8_t chroma = 60, webrtc::VideoRotation rotation = webrtc::kVideoRotation_0) {
  rtc::scoped_refptr<webrtc::I420Buffer> buffer = webrtc::I420Buffer::Create(width, height);
  for (int y = 0; y < height; ++y) std::fill_n(buffer->MutableDataY() + y * buffer->StrideY(), width, luma);
  for (int y = 0; y < buffer->ChromaHeight(); ++y) {
    std::fill_n(buffer->MutableDataU() + y * buffer->StrideU(), buffer->ChromaWidth(), chroma);
    std::fill_n(buffer->MutableDataV() + y * buffer->StrideV(), buffer->ChromaWidth(), chroma);
  }
  return webrtc::VideoFrame::Builder()
      .set_video_frame_buffer(buffer)
      .set_timestamp_us(timestampUs)
      .set_rtp_timestamp(static_cast<uint32_t>(timestampUs * 90 / 1000))
      .set_rotation(rotation)
      .build();
}

// Whether every sample is limited-range black.
inline bool isBlack(const webrtc::VideoFrame& frame) {
  rtc::scoped_refptr<webrtc::I420BufferInterface> i420 = frame.video_frame_buffer()->ToI420();
  for (int y = 0; y < i420->height(); ++y) {
    for (int x = 0; x < i420->width(); ++x) {
      if (i420->DataY()[y * i420->StrideY() + x] != 16) return false;
    }
  }
  for (int y = 0; y < i420->ChromaHeight(); ++y) {
    for (int x = 0; x < i420->ChromaWidth(); ++x) {
      if (i420->DataU()[y * i420->StrideU() + x] != 128 || i420->DataV()[y * i420->StrideV() + x] != 128) {
        return false;
      }
    }
  }
  return true;
}

class FrameRecorder : public rtc::VideoSinkInterface<webrtc::VideoFrame> {
public:
  void OnFrame(const webrtc::VideoFrame& frame) override {
    std::lock_guard lock(m_mutex);
    m_frames.push_back(frame);
  }
  void OnDiscardedFrame() override { ++m_discarded; }
  void OnConstraintsChanged(const webrtc::VideoTrackSourceConstraints& constraints) override {
    std::lock_guard lock(m_mutex);
    m_constraints.push_back(constraints);
  }

  std::vector<webrtc::VideoFrame> frames() const {
    std::lock_guard lock(m_mutex);
    return m_frames;
  }
  size_t count() const {
    std::lock_guard lock(m_mutex);
    return m_frames.size();
  }
  std::vector<webrtc::VideoTrackSourceConstraints> constraints() const {
    std::lock_guard lock(m_mutex);
    return m_constraints;
  }
  int discarded() const { return m_discarded.load(); }

private:
  mutable std::mutex m_mutex;
  std::vector<webrtc::VideoFrame> m_frames;
  std::vector<webrtc::VideoTrackSourceConstraints> m_constraints;
  std::atomic<int> m_discarded{0};
};

struct AudioChunk {
  std::vector<int16_t> samples;
  int bitsPerSample = 0;
  int sampleRateHz = 0;
  size_t channels = 0;
  size_t frames = 0;
  std::optional<int64_t> captureTimeMs;
};

class AudioRecorder : public webrtc::AudioTrackSinkInterface {
public:
  void OnData(const void* data, int bits, int rate, size_t channels, size_t frames) override {
    OnData(data, bits, rate, channels, frames, std::nullopt);
  }
  void OnData(const void* data, int bits, int rate, size_t channels, size_t frames,
              std::optional<int64_t> captureTimeMs) override {
    const auto* samples = static_cast<const int16_t*>(data);
    std::lock_guard lock(m_mutex);
    m_chunks.push_back(AudioChunk{std::vector<int16_t>(samples, samples + channels * frames), bits, rate, channels,
                                  frames, captureTimeMs});
  }

  std::vector<AudioChunk> chunks() const {
    std::lock_guard lock(m_mutex);
    return m_chunks;
  }
  size_t count() const {
    std::lock_guard lock(m_mutex);
    return m_chunks.size();
  }

private:
  mutable std::mutex m_mutex;
  std::vector<AudioChunk> m_chunks;
};

}  // namespace tracks_test
