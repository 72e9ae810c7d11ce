#include "media/base/video_adapter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace cricket {

namespace {

constexpr int kUnlimited = std::numeric_limits<int>::max();
// Alignments beyond this are nonsense; keep the source's own then.
constexpr int64_t kMaxAlignment = 1 << 16;

int combineAlignment(int sourceAlignment, int sinkAlignment) {
  const int64_t combined = std::lcm(int64_t{sourceAlignment}, int64_t{std::max(1, sinkAlignment)});
  return combined <= kMaxAlignment ? static_cast<int>(combined) : sourceAlignment;
}

}  // namespace

VideoAdapter::VideoAdapter() : VideoAdapter(1) {}

VideoAdapter::VideoAdapter(int source_resolution_alignment)
    : m_sourceAlignment(std::max(1, source_resolution_alignment)),
      m_maxPixelCount(kUnlimited),
      m_maxFramerateFps(kUnlimited),
      m_alignment(m_sourceAlignment) {}

VideoAdapter::~VideoAdapter() = default;

void VideoAdapter::OnSinkWants(const rtc::VideoSinkWants& sink_wants) {
  std::lock_guard lock(m_mutex);
  m_maxPixelCount = sink_wants.max_pixel_count;
  m_targetPixelCount = sink_wants.target_pixel_count;
  if (sink_wants.max_framerate_fps != m_maxFramerateFps) m_nextFrameNs.reset();
  m_maxFramerateFps = sink_wants.max_framerate_fps;
  m_alignment = combineAlignment(m_sourceAlignment, sink_wants.resolution_alignment);
  // A sink that asked for no particular size wants the full one; the
  // requested box would starve it.
  const bool someoneWantsFullSize =
      sink_wants.aggregates && sink_wants.aggregates->any_active_without_requested_resolution;
  m_requestedResolution = someoneWantsFullSize ? std::nullopt : sink_wants.requested_resolution;
}

int VideoAdapter::GetTargetPixels() const {
  std::lock_guard lock(m_mutex);
  return m_targetPixelCount.value_or(m_maxPixelCount);
}

float VideoAdapter::GetMaxFramerate() const {
  std::lock_guard lock(m_mutex);
  if (m_maxFramerateFps == kUnlimited) return std::numeric_limits<float>::infinity();
  return static_cast<float>(m_maxFramerateFps);
}

int VideoAdapter::GetResolutionAlignment() const {
  std::lock_guard lock(m_mutex);
  return m_alignment;
}

bool VideoAdapter::AdaptFrameResolution(int in_width, int in_height, int64_t in_timestamp_ns, int* cropped_width,
                                        int* cropped_height, int* out_width, int* out_height) {
  if (cropped_width == nullptr || cropped_height == nullptr || out_width == nullptr || out_height == nullptr) {
    return false;
  }
  std::lock_guard lock(m_mutex);
  if (in_width <= 0 || in_height <= 0) return false;
  if (!keepFrame(in_timestamp_ns)) return false;

  int64_t cap = m_maxPixelCount;
  if (m_targetPixelCount) cap = std::min<int64_t>(cap, *m_targetPixelCount);
  if (cap <= 0) return false;

  const int64_t pixels = int64_t{in_width} * in_height;
  double scale = 1.0;
  if (pixels > cap) scale = std::sqrt(static_cast<double>(cap) / static_cast<double>(pixels));
  if (m_requestedResolution) {
    const int requestedLong = std::max(m_requestedResolution->width, m_requestedResolution->height);
    const int requestedShort = std::min(m_requestedResolution->width, m_requestedResolution->height);
    if (requestedShort <= 0) return false;
    const int inLong = std::max(in_width, in_height);
    const int inShort = std::min(in_width, in_height);
    scale =
        std::min({scale, static_cast<double>(requestedLong) / inLong, static_cast<double>(requestedShort) / inShort});
  }

  // The epsilon keeps exact ratios (0.5 of 1280) from flooring one short.
  int outWidth = std::min(in_width, static_cast<int>(std::floor(in_width * scale + 1e-6)));
  int outHeight = std::min(in_height, static_cast<int>(std::floor(in_height * scale + 1e-6)));
  // Rounding of the square root can leave a pixel row above the cap.
  while (outWidth > 0 && outHeight > 0 && int64_t{outWidth} * outHeight > cap) {
    if (int64_t{outWidth} * in_height >= int64_t{outHeight} * in_width) {
      --outWidth;
    } else {
      --outHeight;
    }
  }
  outWidth -= outWidth % m_alignment;
  outHeight -= outHeight % m_alignment;
  if (outWidth <= 0 || outHeight <= 0) return false;

  // Crop the input to the output's aspect so the scaler does not stretch.
  int64_t cropWidth = in_width;
  int64_t cropHeight = in_height;
  if (int64_t{outWidth} * in_height > int64_t{outHeight} * in_width) {
    cropHeight = (int64_t{in_width} * outHeight + outWidth / 2) / outWidth;
  } else {
    cropWidth = (int64_t{in_height} * outWidth + outHeight / 2) / outHeight;
  }
  *cropped_width = static_cast<int>(std::clamp<int64_t>(cropWidth, outWidth, in_width));
  *cropped_height = static_cast<int>(std::clamp<int64_t>(cropHeight, outHeight, in_height));
  *out_width = outWidth;
  *out_height = outHeight;
  return true;
}

bool VideoAdapter::keepFrame(int64_t timestampNs) {
  if (m_maxFramerateFps <= 0) return false;
  if (m_maxFramerateFps == kUnlimited) return true;
  const int64_t interval = 1'000'000'000 / m_maxFramerateFps;
  if (!m_nextFrameNs || timestampNs < m_lastKeptNs) {
    m_nextFrameNs = timestampNs + interval;
    m_lastKeptNs = timestampNs;
    return true;
  }
  if (timestampNs < *m_nextFrameNs - interval / 4) return false;
  // Keep the cadence; after a pause start a new one instead of bursting.
  m_nextFrameNs = timestampNs > *m_nextFrameNs + interval ? timestampNs + interval : *m_nextFrameNs + interval;
  m_lastKeptNs = timestampNs;
  return true;
}

}  // namespace cricket
