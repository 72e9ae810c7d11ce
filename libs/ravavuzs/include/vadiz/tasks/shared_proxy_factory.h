#pragma once

#include "api/task_queue/task_queue_factory.h"

#include <memory>

namespace vadiz::tasks {

// Lets an owner that insists on std::unique_ptr (the WebRTC session) use a
// factory that others share; destroying the proxy releases only its share.
class SharedProxyFactory final : public webrtc::TaskQueueFactory {
public:
  explicit SharedProxyFactory(std::shared_ptr<webrtc::TaskQueueFactory> factory);

  std::unique_ptr<webrtc::TaskQueueBase, webrtc::TaskQueueDeleter> CreateTaskQueue(absl::string_view name,
                                                                                   Priority priority) const override;

private:
  std::shared_ptr<webrtc::TaskQueueFactory> m_factory;
};

std::unique_ptr<webrtc::TaskQueueFactory> createSharedProxyFactory(std::shared_ptr<webrtc::TaskQueueFactory> factory);

}  // namespace vadiz::tasks
