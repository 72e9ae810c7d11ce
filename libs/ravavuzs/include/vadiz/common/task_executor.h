#pragma once

// Boost.Thread executors and future continuations need these switches; every
// translation unit that sees boost::future must agree on them, so they are
// also set on the build targets.
#ifndef BOOST_THREAD_VERSION
#define BOOST_THREAD_VERSION 5
#endif

#include "vadiz/common/task_thread.h"

#include "absl/functional/any_invocable.h"
#include "api/task_queue/task_queue_base.h"
#include "api/task_queue/task_queue_factory.h"
#include "std_utils/safe_handler.h"

#include <boost/thread/executors/executor.hpp>
#include <boost/thread/future.hpp>

#include <atomic>
#include <chrono>
#include <memory>
#include <utility>

namespace vadiz::common {

// The call core's executor: an internal queue (SDK implementation, state,
// signaling handlers, future continuations) and an external queue (callbacks
// towards the application), both strands of the shared thread pool. One
// process-wide instance is made at start-up (createInstance) and reached
// through getInstanceRef; owners such as the call metrics may also keep a
// private one. post/execute are callable from any thread.
class TaskExecutor {
public:
  // Move-only unit of work; invoking an empty one throws std::bad_function_call.
  using Task = absl::AnyInvocable<void()>;

  // Lets Boost futures run their continuations as tasks of one queue. Once
  // closed, submitted work is dropped unrun.
  class TaskQueueBoostExecutor : public boost::executors::executor {
  public:
    explicit TaskQueueBoostExecutor(webrtc::TaskQueueBase* queue) : m_queue(queue) {}
    ~TaskQueueBoostExecutor() override = default;

    void close() override;
    bool closed() override;
    void submit(work&& closure) override;
    bool try_executing_one() override;

  private:
    webrtc::TaskQueueBase* const m_queue;
    std::atomic<bool> m_closed{false};
  };

  explicit TaskExecutor(std::shared_ptr<webrtc::TaskQueueFactory> taskQueueFactory);
  ~TaskExecutor();
  TaskExecutor(const TaskExecutor&) = delete;
  TaskExecutor& operator=(const TaskExecutor&) = delete;

  static void createInstance(std::shared_ptr<webrtc::TaskQueueFactory> taskQueueFactory);
  static TaskExecutor& getInstanceRef();
  // Closes the external queue, then the internal one; tasks still queued never
  // run. Must not be called from a task of either queue.
  static void closeInstance();

  // Queues the task on the queue of `thread`; IMMEDIATE is reported and the
  // task dropped.
  void post(TaskThread thread, Task task);
  // As post, after `delay` cut to whole seconds.
  void post(TaskThread thread, Task task, std::chrono::microseconds delay);
  // Runs the task right here for IMMEDIATE, otherwise posts it.
  void execute(TaskThread thread, Task task);

  webrtc::TaskQueueBase* getInternalQueue() const { return m_internalQueue.get(); }
  webrtc::TaskQueueBase* getExternalQueue() const { return m_externalQueue.get(); }
  TaskQueueBoostExecutor& getInternalExecutor() { return m_internalExecutor; }
  TaskQueueBoostExecutor& getExternalExecutor() { return m_externalExecutor; }

  // Runs `handler` with the finished future as a task of the queue of
  // `thread`; with no such queue (or IMMEDIATE) it runs on the thread that
  // completes the future. The handler does nothing once its owner is gone.
  template <typename T, typename Owner>
  boost::future<void> then(boost::future<T>& future, TaskThread thread,
                           std_utils::SafeHandler<Owner, boost::future<T>> handler) {
    auto continuation = [handler = std::move(handler)](boost::future<T> ready) { handler(std::move(ready)); };
    TaskQueueBoostExecutor* executor = nullptr;
    if (thread == TaskThread::INTERNAL && m_internalQueue) executor = &m_internalExecutor;
    if (thread == TaskThread::EXTERNAL && m_externalQueue) executor = &m_externalExecutor;
    if (executor != nullptr) return future.then(*executor, std::move(continuation));
    return future.then(boost::launch::sync, std::move(continuation));
  }

private:
  webrtc::TaskQueueBase* queueOf(TaskThread thread) const;

  std::shared_ptr<webrtc::TaskQueueFactory> m_taskQueueFactory;
  std::unique_ptr<webrtc::TaskQueueBase, webrtc::TaskQueueDeleter> m_internalQueue;
  std::unique_ptr<webrtc::TaskQueueBase, webrtc::TaskQueueDeleter> m_externalQueue;
  TaskQueueBoostExecutor m_internalExecutor;
  TaskQueueBoostExecutor m_externalExecutor;
};

}  // namespace vadiz::common
