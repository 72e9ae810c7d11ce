#pragma once

#include "vadiz/tasks/execution_context_manager.h"

#include <memory>

namespace vadiz {

// Start-up: makes the process-wide common task executor over the manager's
// shared thread pool. Called once, on the main thread.
void createCommonExecutor(const std::shared_ptr<tasks::ExecutionContextManager>& executionContextManager);

// Shutdown: closes the common executor (external queue, then internal).
// Called once, on the main thread, before the manager is released.
void closeCommonExecutor();

}  // namespace vadiz
