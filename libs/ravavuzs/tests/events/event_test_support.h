#pragma once

// A real executor for event tests and benchmarks: both queues are strands of a
// shared pool of real threads.

#include <memory>

#include "vadiz/common/task_executor.h"
#include "vadiz/tasks/execution_context_manager.h"
#include "vadiz/tasks/task_queue_factory.h"

namespace vadiz::test {

// The executor keeps its contexts alive: it goes first (its queues stop), the
// execution contexts after it.
inline std::shared_ptr<common::TaskExecutor> makeTestExecutor() {
  struct Holder {
    std::shared_ptr<tasks::ExecutionContextManager> manager;
    std::unique_ptr<common::TaskExecutor> executor;
  };
  auto holder = std::make_shared<Holder>();
  holder->manager = std::make_shared<tasks::ExecutionContextManager>(3);
  holder->executor = std::make_unique<common::TaskExecutor>(
      std::shared_ptr<webrtc::TaskQueueFactory>(tasks::createTaskQueueFactoryOnTopOfSharedThreadPool(holder->manager)));
  auto* executor = holder->executor.get();
  return std::shared_ptr<common::TaskExecutor>(std::move(holder), executor);
}

}  // namespace vadiz::test
