#pragma once

#include "vadiz/tasks/execution_context_manager.h"

#include "api/task_queue/task_queue_factory.h"

#include <memory>

namespace vadiz {

// Makes the audio device modules of the media stack. Made at start-up with
// the execution-context manager, which it keeps. Each module gets its task
// queues on a dedicated thread of its own.
class WebRTCAudioDeviceFactory {
public:
  explicit WebRTCAudioDeviceFactory(std::shared_ptr<tasks::ExecutionContextManager> executionContextManager);

  // A factory over a new dedicated thread that runs until the manager goes.
  std::unique_ptr<webrtc::TaskQueueFactory> createTaskQueueFactory() const;

private:
  std::shared_ptr<tasks::ExecutionContextManager> m_executionContextManager;
};

}  // namespace vadiz
