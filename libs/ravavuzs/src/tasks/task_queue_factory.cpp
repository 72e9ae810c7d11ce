#include "vadiz/tasks/task_queue_factory.h"

#include "vadiz/common/assert.h"
#include "vadiz/tasks/task_queue_factory_wrapper.h"

namespace vadiz::tasks {

namespace {

template <typename Context>
std::unique_ptr<webrtc::TaskQueueFactory> wrap(std::shared_ptr<Context> contextSPtr) {
  return std::make_unique<TaskQueueFactory<Context>>(std::move(contextSPtr));
}

}  // namespace

std::unique_ptr<webrtc::TaskQueueFactory> createTaskQueueFactoryOnTopOfSharedThreadPool(
    const std::shared_ptr<ExecutionContextManager>& executionContextManager) {
  if (!VADIZ_ASSERT(executionContextManager)) return nullptr;
  auto contextSPtr = executionContextManager->getSharedThreadPoolContext();
  if (!VADIZ_ASSERT(contextSPtr)) return nullptr;
  return wrap(std::move(contextSPtr));
}

std::unique_ptr<webrtc::TaskQueueFactory> createTaskQueueFactoryOnTopOfDedicatedThreadPool(
    const std::shared_ptr<ExecutionContextManager>& executionContextManager, std::uint64_t threadCount) {
  if (!VADIZ_ASSERT(executionContextManager)) return nullptr;
  auto contextSPtr = executionContextManager->createThreadPoolExecutionContext(threadCount);
  if (!VADIZ_ASSERT(contextSPtr)) return nullptr;
  contextSPtr->start();
  return wrap(std::move(contextSPtr));
}

std::unique_ptr<webrtc::TaskQueueFactory> createTaskQueueFactoryOnTopOfDedicatedThread(
    const std::shared_ptr<ExecutionContextManager>& executionContextManager) {
  if (!VADIZ_ASSERT(executionContextManager)) return nullptr;
  auto contextSPtr = executionContextManager->createSingleThreadExecutionContext();
  if (!VADIZ_ASSERT(contextSPtr)) return nullptr;
  contextSPtr->start();
  return wrap(std::move(contextSPtr));
}

}  // namespace vadiz::tasks
