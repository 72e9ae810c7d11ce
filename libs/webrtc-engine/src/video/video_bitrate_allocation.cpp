#include "api/video/video_bitrate_allocation.h"

#include <limits>

namespace webrtc {

bool VideoBitrateAllocation::SetBitrate(std::size_t spatial_index, std::size_t temporal_index, uint32_t bitrate_bps) {
  if (spatial_index >= kMaxSpatialLayers || temporal_index >= kMaxTemporalStreams) return false;
  const uint64_t previous = m_bitrates[spatial_index][temporal_index].value_or(0);
  const uint64_t sum = uint64_t{m_sumBps} - previous + bitrate_bps;
  if (sum > std::numeric_limits<uint32_t>::max()) return false;
  m_bitrates[spatial_index][temporal_index] = bitrate_bps;
  m_sumBps = static_cast<uint32_t>(sum);
  return true;
}

bool VideoBitrateAllocation::HasBitrate(std::size_t spatial_index, std::size_t temporal_index) const {
  return spatial_index < kMaxSpatialLayers && temporal_index < kMaxTemporalStreams &&
         m_bitrates[spatial_index][temporal_index].has_value();
}

uint32_t VideoBitrateAllocation::GetBitrate(std::size_t spatial_index, std::size_t temporal_index) const {
  return HasBitrate(spatial_index, temporal_index) ? *m_bitrates[spatial_index][temporal_index] : 0;
}

bool VideoBitrateAllocation::IsSpatialLayerUsed(std::size_t spatial_index) const {
  for (std::size_t t = 0; t < kMaxTemporalStreams; ++t) {
    if (HasBitrate(spatial_index, t)) return true;
  }
  return false;
}

uint32_t VideoBitrateAllocation::GetSpatialLayerSum(std::size_t spatial_index) const {
  return GetTemporalLayerSum(spatial_index, kMaxTemporalStreams - 1);
}

uint32_t VideoBitrateAllocation::GetTemporalLayerSum(std::size_t spatial_index, std::size_t temporal_index) const {
  uint32_t sum = 0;
  for (std::size_t t = 0; t <= temporal_index && t < kMaxTemporalStreams; ++t) sum += GetBitrate(spatial_index, t);
  return sum;
}

std::vector<uint32_t> VideoBitrateAllocation::GetTemporalLayerAllocation(std::size_t spatial_index) const {
  std::vector<uint32_t> layers;
  for (std::size_t t = 0; t < kMaxTemporalStreams; ++t) {
    if (HasBitrate(spatial_index, t)) layers.push_back(GetBitrate(spatial_index, t));
  }
  return layers;
}

std::string VideoBitrateAllocation::ToString() const {
  std::string text = "VideoBitrateAllocation [";
  bool firstLayer = true;
  for (std::size_t s = 0; s < kMaxSpatialLayers; ++s) {
    if (!IsSpatialLayerUsed(s)) continue;
    text += firstLayer ? " [" : ", [";
    firstLayer = false;
    bool firstRate = true;
    for (uint32_t rate : GetTemporalLayerAllocation(s)) {
      text += firstRate ? "" : ", ";
      firstRate = false;
      text += std::to_string(rate);
    }
    text += "]";
  }
  return text + " ]";
}

}  // namespace webrtc
