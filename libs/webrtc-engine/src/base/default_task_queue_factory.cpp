#include "api/task_queue/default_task_queue_factory.h"

#include "rtc_base/thread.h"

namespace webrtc {

namespace {

class ThreadPerQueueFactory : public TaskQueueFactory {
public:
  std::unique_ptr<TaskQueueBase, TaskQueueDeleter> CreateTaskQueue(absl::string_view name,
                                                                   Priority /*priority*/) const override {
    auto thread = rtc::Thread::Create();
    thread->SetName(name, nullptr);
    thread->Start();
    // TaskQueueDeleter calls Delete (which stops and joins) before delete.
    return std::unique_ptr<TaskQueueBase, TaskQueueDeleter>(thread.release());
  }
};

}  // namespace

std::unique_ptr<TaskQueueFactory> CreateDefaultTaskQueueFactory(const FieldTrialsView* /*fieldTrials*/) {
  return std::make_unique<ThreadPerQueueFactory>();
}

}  // namespace webrtc
