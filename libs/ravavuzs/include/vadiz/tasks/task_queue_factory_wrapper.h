#pragma once

#include "vadiz/common/assert.h"
#include "vadiz/tasks/task_queue.h"

#include "api/task_queue/task_queue_factory.h"

#include <memory>
#include <utility>

namespace vadiz::tasks {

// Makes TaskQueues on one execution context, which it keeps alive. Every
// queue is a strand of that context, so the priority is ignored. Shared by
// its users; CreateTaskQueue may be called from any thread.
template <typename Context, typename Queue = TaskQueue<Context>>
class TaskQueueFactory final : public webrtc::TaskQueueFactory {
public:
  explicit TaskQueueFactory(std::shared_ptr<Context> executionContext)
      : m_executionContext(std::move(executionContext)) {
    if (m_executionContext) VADIZ_ASSERT(m_executionContext->isStarted());
  }

  // nullptr when the context is missing or not started.
  std::unique_ptr<webrtc::TaskQueueBase, webrtc::TaskQueueDeleter> CreateTaskQueue(
      absl::string_view name, Priority /*priority*/) const override {
    if (!m_executionContext || !VADIZ_ASSERT(m_executionContext->isStarted())) return nullptr;
    return std::unique_ptr<webrtc::TaskQueueBase, webrtc::TaskQueueDeleter>(new Queue(name, m_executionContext));
  }

private:
  std::shared_ptr<Context> m_executionContext;
};

}  // namespace vadiz::tasks
