#pragma once

// What makes a peer connection's RTC event log. webrtcbin writes no such log,
// so the logs this factory stands for are never started; it is accepted so
// that callers assemble their dependencies as with the full media stack.
// Owned by the peer-connection factory's dependencies.

namespace webrtc {

class TaskQueueFactory;

class RtcEventLogFactoryInterface {
public:
  virtual ~RtcEventLogFactoryInterface() = default;
};

class RtcEventLogFactory : public RtcEventLogFactoryInterface {
public:
  // The queue factory is not used; it may be null.
  explicit RtcEventLogFactory(TaskQueueFactory* task_queue_factory) : m_taskQueueFactory(task_queue_factory) {}

  TaskQueueFactory* task_queue_factory() const { return m_taskQueueFactory; }

private:
  TaskQueueFactory* const m_taskQueueFactory;
};

}  // namespace webrtc
