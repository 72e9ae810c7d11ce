#pragma once

// The frame cadence adapter of this engine: posts every delivered frame to
// the encoder queue with the time it arrived, and counts the frames that
// wait there so the encoder knows when it falls behind. No zero-hertz
// repeating: our screen sources pace themselves. Owned by the
// VideoStreamEncoder; OnFrame runs on the source's thread, the callback on
// the queue.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "video/frame_cadence_adapter.h"

namespace webrtc_engine {

class PassthroughCadenceAdapter final : public webrtc::FrameCadenceAdapterInterface {
public:
  PassthroughCadenceAdapter(webrtc::Clock* clock, webrtc::TaskQueueBase* queue);

  void Initialize(Callback* callback) override;
  void SetZeroHertzModeEnabled(std::optional<ZeroHertzModeParams> params) override;
  std::optional<uint32_t> GetInputFrameRateFps() override;
  void Shutdown() override;

  void OnFrame(const webrtc::VideoFrame& frame) override;
  void OnDiscardedFrame() override;

private:
  webrtc::Clock* const m_clock;
  webrtc::TaskQueueBase* const m_queue;
  std::atomic<Callback*> m_callback{nullptr};
  std::atomic<bool> m_shutdown{false};
  std::atomic<int> m_framesQueued{0};
  // Frame rate estimate: written on the queue, read from any thread.
  std::optional<int64_t> m_lastPostUs;
  std::atomic<double> m_intervalUs{0};
};

}  // namespace webrtc_engine
