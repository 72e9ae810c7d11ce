#include "video_stream_encoder/temporal_layers_bitrate_allocator.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace webrtc_engine {

namespace {

int temporalLayersOf(const webrtc::VideoCodec& codec) {
  int layers = 1;
  switch (codec.codecType) {
    case webrtc::kVideoCodecVP8: layers = codec.VP8().numberOfTemporalLayers; break;
    case webrtc::kVideoCodecVP9: layers = codec.VP9().numberOfTemporalLayers; break;
    case webrtc::kVideoCodecH264: layers = codec.H264().numberOfTemporalLayers; break;
    default: break;
  }
  if (const auto mode = codec.GetScalabilityMode()) {
    layers = *mode == webrtc::ScalabilityMode::kL1T3 ? 3 : *mode == webrtc::ScalabilityMode::kL1T2 ? 2 : 1;
  }
  return std::clamp(layers, 1, 3);
}

}  // namespace

TemporalLayersBitrateAllocator::TemporalLayersBitrateAllocator(const webrtc::VideoCodec& codec)
    : m_maxBitrateBps(codec.maxBitrate > 0 ? codec.maxBitrate * 1000 : UINT32_MAX),
      m_temporalLayers(temporalLayersOf(codec)) {}

webrtc::VideoBitrateAllocation TemporalLayersBitrateAllocator::Allocate(
    webrtc::VideoBitrateAllocationParameters parameters) {
  webrtc::VideoBitrateAllocation allocation;
  const int64_t requested = parameters.total_bitrate.bps_or(m_maxBitrateBps);
  if (requested <= 0) return allocation;
  const uint32_t total = static_cast<uint32_t>(std::min<int64_t>(requested, m_maxBitrateBps));
  // Shares per layer count, in percent of the total.
  static constexpr std::array<std::array<uint32_t, 3>, 3> kShares = {{{100, 0, 0}, {60, 40, 0}, {40, 20, 40}}};
  const auto& shares = kShares[static_cast<std::size_t>(m_temporalLayers - 1)];
  uint32_t given = 0;
  for (int layer = 0; layer < m_temporalLayers; ++layer) {
    const bool last = layer == m_temporalLayers - 1;
    const uint32_t rate =
        last ? total - given : static_cast<uint32_t>(static_cast<uint64_t>(total) * shares[layer] / 100);
    allocation.SetBitrate(0, static_cast<std::size_t>(layer), rate);
    given += rate;
  }
  allocation.set_bw_limited(requested > m_maxBitrateBps);
  return allocation;
}

}  // namespace webrtc_engine
