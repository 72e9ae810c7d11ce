#include "vadiz/tasks/shared_proxy_factory.h"

#include <utility>

namespace vadiz::tasks {

SharedProxyFactory::SharedProxyFactory(std::shared_ptr<webrtc::TaskQueueFactory> factory)
    : m_factory(std::move(factory)) {}

std::unique_ptr<webrtc::TaskQueueBase, webrtc::TaskQueueDeleter> SharedProxyFactory::CreateTaskQueue(
    absl::string_view name, Priority priority) const {
  if (!m_factory) return nullptr;
  return m_factory->CreateTaskQueue(name, priority);
}

std::unique_ptr<webrtc::TaskQueueFactory> createSharedProxyFactory(std::shared_ptr<webrtc::TaskQueueFactory> factory) {
  return std::make_unique<SharedProxyFactory>(std::move(factory));
}

}  // namespace vadiz::tasks
