#pragma once

#include "vadiz/tasks/execution_context_manager.h"

#include "api/task_queue/task_queue_factory.h"

#include <cstdint>
#include <memory>

namespace vadiz::tasks {

// Task-queue factories over the execution contexts of `executionContextManager`.
// Each returns nullptr (after a report) when the manager or the context is
// missing.

// Queues are strands of the manager's shared pool, which already runs.
std::unique_ptr<webrtc::TaskQueueFactory> createTaskQueueFactoryOnTopOfSharedThreadPool(
    const std::shared_ptr<ExecutionContextManager>& executionContextManager);

// Queues are strands of a new pool of `threadCount` threads, started here and
// running until the manager goes.
std::unique_ptr<webrtc::TaskQueueFactory> createTaskQueueFactoryOnTopOfDedicatedThreadPool(
    const std::shared_ptr<ExecutionContextManager>& executionContextManager, std::uint64_t threadCount);

// Queues are strands of a new dedicated thread, started here and running until
// the manager goes. Throws std::system_error when the thread cannot be made.
std::unique_ptr<webrtc::TaskQueueFactory> createTaskQueueFactoryOnTopOfDedicatedThread(
    const std::shared_ptr<ExecutionContextManager>& executionContextManager);

}  // namespace vadiz::tasks
