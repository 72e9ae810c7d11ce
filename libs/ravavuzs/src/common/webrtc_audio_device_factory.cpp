#include "vadiz/webrtc_audio_device_factory.h"

#include "vadiz/tasks/task_queue_factory.h"

#include <utility>

namespace vadiz {

WebRTCAudioDeviceFactory::WebRTCAudioDeviceFactory(
    std::shared_ptr<tasks::ExecutionContextManager> executionContextManager)
    : m_executionContextManager(std::move(executionContextManager)) {}

std::unique_ptr<webrtc::TaskQueueFactory> WebRTCAudioDeviceFactory::createTaskQueueFactory() const {
  return tasks::createTaskQueueFactoryOnTopOfDedicatedThread(m_executionContextManager);
}

}  // namespace vadiz
