#pragma once

// Sits between a video source and the encoder queue: it is the sink the
// source delivers to (on the source's thread) and posts each frame to the
// queue, where its Callback (the encoder) takes it. Owned by the
// VideoStreamEncoder; the queue must outlive the posted frames' tasks,
// which it does because the encoder deletes its queue before the adapter.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "api/field_trials_view.h"
#include "api/task_queue/task_queue_base.h"
#include "api/units/timestamp.h"
#include "api/video/video_frame.h"
#include "api/video/video_sink_interface.h"
#include "system_wrappers/include/clock.h"

namespace webrtc {

class FrameCadenceAdapterInterface : public rtc::VideoSinkInterface<VideoFrame> {
public:
  // For screen content: frames keep coming even when the screen is still.
  struct ZeroHertzModeParams {
    std::size_t num_simulcast_layers = 0;
  };

  // Runs on the queue.
  class Callback {
  public:
    virtual ~Callback() = default;
    // `post_time` is when the frame reached the adapter, on its clock;
    // `queue_overload` says more frames were waiting behind it.
    virtual void OnFrame(Timestamp post_time, bool queue_overload, const VideoFrame& frame) = 0;
    virtual void OnDiscardedFrame() = 0;
    virtual void RequestRefreshFrame() = 0;
  };

  static std::unique_ptr<FrameCadenceAdapterInterface> Create(Clock* clock, TaskQueueBase* queue,
                                                              const FieldTrialsView& field_trials);

  // Before the first frame, on the queue or before frames flow.
  virtual void Initialize(Callback* callback) = 0;
  virtual void SetZeroHertzModeEnabled(std::optional<ZeroHertzModeParams> params) = 0;
  // Frames per second coming in, once known.
  virtual std::optional<uint32_t> GetInputFrameRateFps() = 0;
  // Closes the gate: frames delivered afterwards are not posted, and tasks
  // already posted do nothing. Thread-safe.
  virtual void Shutdown() = 0;
};

}  // namespace webrtc
