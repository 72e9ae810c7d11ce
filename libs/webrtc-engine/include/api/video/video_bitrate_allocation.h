#pragma once

// How a video stream's target bit rate is split over spatial and temporal
// layers, in bits per second. A layer that was never set counts as unused.
// Plain value; any thread.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace webrtc {

class VideoBitrateAllocation {
public:
  static constexpr std::size_t kMaxSpatialLayers = 5;
  static constexpr std::size_t kMaxTemporalStreams = 4;

  VideoBitrateAllocation() = default;

  // False (and nothing changes) for a layer index out of range or a sum that
  // would not fit 32 bits.
  bool SetBitrate(std::size_t spatial_index, std::size_t temporal_index, uint32_t bitrate_bps);
  bool HasBitrate(std::size_t spatial_index, std::size_t temporal_index) const;
  uint32_t GetBitrate(std::size_t spatial_index, std::size_t temporal_index) const;

  // Whether any temporal layer of the spatial layer has been set.
  bool IsSpatialLayerUsed(std::size_t spatial_index) const;
  uint32_t GetSpatialLayerSum(std::size_t spatial_index) const;
  // The sum of temporal layers 0..temporal_index of one spatial layer.
  uint32_t GetTemporalLayerSum(std::size_t spatial_index, std::size_t temporal_index) const;
  // The bit rates of the temporal layers that are set, in order.
  std::vector<uint32_t> GetTemporalLayerAllocation(std::size_t spatial_index) const;

  uint32_t get_sum_bps() const { return m_sumBps; }
  uint32_t get_sum_kbps() const { return (m_sumBps + 500) / 1000; }

  bool is_bw_limited() const { return m_bwLimited; }
  void set_bw_limited(bool limited) { m_bwLimited = limited; }

  // "VideoBitrateAllocation [ [100, 200], [300] ]" in bps.
  std::string ToString() const;

  friend bool operator==(const VideoBitrateAllocation&, const VideoBitrateAllocation&) = default;

private:
  uint32_t m_sumBps = 0;
  std::optional<uint32_t> m_bitrates[kMaxSpatialLayers][kMaxTemporalStreams];
  bool m_bwLimited = false;
};

}  // namespace webrtc
