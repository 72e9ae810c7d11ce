#pragma once

// Makes the media stack's task queues. The priority is a hint that a factory
// may ignore.

#include "absl/strings/string_view.h"
#include "api/task_queue/task_queue_base.h"

#include <memory>

namespace webrtc {

class TaskQueueFactory {
public:
  enum class Priority { NORMAL = 0, HIGH, LOW };

  virtual ~TaskQueueFactory() = default;
  virtual std::unique_ptr<TaskQueueBase, TaskQueueDeleter> CreateTaskQueue(absl::string_view name,
                                                                           Priority priority) const = 0;
};

}  // namespace webrtc
