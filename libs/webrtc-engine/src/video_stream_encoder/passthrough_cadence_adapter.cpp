#include "video_stream_encoder/passthrough_cadence_adapter.h"

#include <cmath>

namespace webrtc_engine {

PassthroughCadenceAdapter::PassthroughCadenceAdapter(webrtc::Clock* clock, webrtc::TaskQueueBase* queue)
    : m_clock(clock), m_queue(queue) {}

void PassthroughCadenceAdapter::Initialize(Callback* callback) { m_callback.store(callback); }

void PassthroughCadenceAdapter::SetZeroHertzModeEnabled(std::optional<ZeroHertzModeParams> /*params*/) {}

std::optional<uint32_t> PassthroughCadenceAdapter::GetInputFrameRateFps() {
  const double interval = m_intervalUs.load();
  if (interval <= 0) return std::nullopt;
  return static_cast<uint32_t>(std::lround(1e6 / interval));
}

void PassthroughCadenceAdapter::Shutdown() { m_shutdown.store(true); }

void PassthroughCadenceAdapter::OnFrame(const webrtc::VideoFrame& frame) {
  if (m_shutdown.load()) return;
  const webrtc::Timestamp postTime = m_clock->CurrentTime();
  m_framesQueued.fetch_add(1);
  m_queue->PostTask([this, postTime, frame] {
    const int waiting = m_framesQueued.fetch_sub(1) - 1;
    Callback* callback = m_callback.load();
    if (m_shutdown.load() || !callback) return;
    if (m_lastPostUs && postTime.us() > *m_lastPostUs) {
      const double interval = static_cast<double>(postTime.us() - *m_lastPostUs);
      const double smoothed = m_intervalUs.load();
      m_intervalUs.store(smoothed <= 0 ? interval : 0.9 * smoothed + 0.1 * interval);
    }
    m_lastPostUs = postTime.us();
    callback->OnFrame(postTime, waiting > 0, frame);
  });
}

void PassthroughCadenceAdapter::OnDiscardedFrame() {
  if (m_shutdown.load()) return;
  m_queue->PostTask([this] {
    Callback* callback = m_callback.load();
    if (!m_shutdown.load() && callback) callback->OnDiscardedFrame();
  });
}

}  // namespace webrtc_engine
