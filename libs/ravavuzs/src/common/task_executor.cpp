#include "vadiz/common/task_executor.h"

#include "vadiz/common/assert.h"

#include <memory>

namespace vadiz::common {

namespace {

// The process-wide common executor. Deliberately never destroyed: code keeps
// the reference from getInstanceRef for the whole run, and the contexts its
// queues ran on are gone by the time static destructors would run.
struct InstanceSlot {
  TaskExecutor* theInstance = nullptr;
  std::shared_ptr<TaskExecutor> owner;
};

InstanceSlot& slot() {
  static auto* const instance = new InstanceSlot;
  return *instance;
}

}  // namespace

void TaskExecutor::TaskQueueBoostExecutor::close() {
  m_closed.exchange(true);
  if (m_queue != nullptr) m_queue->Delete();
}

bool TaskExecutor::TaskQueueBoostExecutor::closed() {
  return m_closed.load();
}

void TaskExecutor::TaskQueueBoostExecutor::submit(work&& closure) {
  if (m_closed.load() || m_queue == nullptr) return;
  m_queue->PostTask([closure = std::move(closure)]() mutable { closure(); });
}

bool TaskExecutor::TaskQueueBoostExecutor::try_executing_one() {
  VADIZ_ASSERT_MSG(false, "webrtc::TaskQueueBase runs on its own");
  return false;
}

TaskExecutor::TaskExecutor(std::shared_ptr<webrtc::TaskQueueFactory> taskQueueFactory)
    : m_taskQueueFactory(std::move(taskQueueFactory)),
      m_internalQueue(m_taskQueueFactory ? m_taskQueueFactory->CreateTaskQueue("internalTaskExecutorQueue",
                                                                               webrtc::TaskQueueFactory::Priority::HIGH)
                                         : nullptr),
      m_externalQueue(m_taskQueueFactory ? m_taskQueueFactory->CreateTaskQueue("externalTaskExecutorQueue",
                                                                               webrtc::TaskQueueFactory::Priority::HIGH)
                                         : nullptr),
      m_internalExecutor(m_internalQueue.get()),
      m_externalExecutor(m_externalQueue.get()) {}

TaskExecutor::~TaskExecutor() {
  m_internalQueue.reset();
  m_externalQueue.reset();
  m_taskQueueFactory.reset();
}

void TaskExecutor::createInstance(std::shared_ptr<webrtc::TaskQueueFactory> taskQueueFactory) {
  auto& theSlot = slot();
  const TaskExecutor* const theInstance = theSlot.theInstance;
  // References handed out by getInstanceRef live for the whole run, so an
  // existing executor is kept rather than replaced.
  if (!VADIZ_ASSERT_MSG(theInstance == nullptr, "common task executor is already created")) return;
  theSlot.owner = std::make_shared<TaskExecutor>(std::move(taskQueueFactory));
  theSlot.theInstance = theSlot.owner.get();
}

TaskExecutor& TaskExecutor::getInstanceRef() {
  const TaskExecutor* const theInstance = slot().theInstance;
  if (!VADIZ_ASSERT_MSG(theInstance != nullptr, "common task executor is requested, but not yet created")) {
    // Without queues every post is dropped; callers still get a usable object.
    static auto* const detached = new TaskExecutor(nullptr);
    return *detached;
  }
  return *slot().theInstance;
}

void TaskExecutor::closeInstance() {
  TaskExecutor* const theInstance = slot().theInstance;
  if (theInstance == nullptr) return;
  theInstance->m_externalExecutor.close();
  theInstance->m_internalExecutor.close();
}

webrtc::TaskQueueBase* TaskExecutor::queueOf(TaskThread thread) const {
  switch (thread) {
    case TaskThread::INTERNAL:
      return m_internalQueue.get();
    case TaskThread::EXTERNAL:
      return m_externalQueue.get();
    case TaskThread::IMMEDIATE:
      break;
  }
  return nullptr;
}

void TaskExecutor::post(TaskThread thread, Task task) {
  if (thread == TaskThread::IMMEDIATE) {
    VADIZ_ASSERT(false);  // there is no queue to put it on
    return;
  }
  if (webrtc::TaskQueueBase* queue = queueOf(thread)) {
    queue->PostTask([task = std::move(task)]() mutable { task(); });
  }
}

void TaskExecutor::post(TaskThread thread, Task task, std::chrono::microseconds delay) {
  if (thread == TaskThread::IMMEDIATE) {
    VADIZ_ASSERT(false);  // there is no queue to put it on
    return;
  }
  if (webrtc::TaskQueueBase* queue = queueOf(thread)) {
    // Whole seconds: the core's timers are coarse by design.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(delay);
    queue->PostDelayedTask([task = std::move(task)]() mutable { task(); },
                           webrtc::TimeDelta::Micros(std::chrono::microseconds(seconds).count()));
  }
}

void TaskExecutor::execute(TaskThread thread, Task task) {
  if (thread == TaskThread::IMMEDIATE) {
    task();
    return;
  }
  post(thread, std::move(task));
}

}  // namespace vadiz::common
