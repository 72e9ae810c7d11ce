#pragma once

// Task queues each with a thread of their own, named after the queue.

#include <memory>

#include "api/field_trials_view.h"
#include "api/task_queue/task_queue_factory.h"

namespace webrtc {

std::unique_ptr<TaskQueueFactory> CreateDefaultTaskQueueFactory(const FieldTrialsView* fieldTrials = nullptr);

}  // namespace webrtc
