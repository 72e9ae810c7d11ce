#include "vadiz/common_executor.h"

#include "vadiz/common/assert.h"
#include "vadiz/common/task_executor.h"
#include "vadiz/tasks/task_queue_factory.h"

namespace vadiz {

void createCommonExecutor(const std::shared_ptr<tasks::ExecutionContextManager>& executionContextManager) {
  // Without a manager there is nothing to run on; leaving the slot empty makes
  // every later use report it instead of silently dropping work.
  if (!VADIZ_ASSERT_MSG(executionContextManager != nullptr, "bad execution context manager")) return;
  std::shared_ptr<webrtc::TaskQueueFactory> factory =
      tasks::createTaskQueueFactoryOnTopOfSharedThreadPool(executionContextManager);
  common::TaskExecutor::createInstance(std::move(factory));
}

void closeCommonExecutor() {
  common::TaskExecutor::closeInstance();
}

}  // namespace vadiz
