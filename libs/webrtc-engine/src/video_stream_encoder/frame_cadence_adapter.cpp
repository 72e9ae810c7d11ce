#include "video/frame_cadence_adapter.h"

#include "video_stream_encoder/passthrough_cadence_adapter.h"

namespace webrtc {

std::unique_ptr<FrameCadenceAdapterInterface> FrameCadenceAdapterInterface::Create(
    Clock* clock, TaskQueueBase* queue, const FieldTrialsView& /*field_trials*/) {
  return std::make_unique<webrtc_engine::PassthroughCadenceAdapter>(clock ? clock : Clock::GetRealTimeClock(), queue);
}

}  // namespace webrtc
