#pragma once

// The media stack's task-queue interface: a serial queue that runs posted
// tasks one at a time, immediately or after a delay. Queues are created by a
// webrtc::TaskQueueFactory and owned through std::unique_ptr with
// webrtc::TaskQueueDeleter.
//
// Delete() stops the queue for good and may be called more than once; the
// object's memory is released by the deleter right after it has called
// Delete(), so an owner that stops a queue early (and keeps posting to the
// stopped queue) stays safe until it drops its pointer.

#include "absl/functional/any_invocable.h"
#include "api/location.h"
#include "api/units/time_delta.h"

#include <utility>

namespace webrtc {

class TaskQueueBase {
public:
  enum class DelayPrecision { kLow, kHigh };

  struct PostTaskTraits {};
  struct PostDelayedTaskTraits {
    bool high_precision = false;
  };

  // Stops the queue: tasks not yet started never run, a running task
  // finishes first, later posts are dropped. Must not be called from one of
  // the queue's own tasks.
  virtual void Delete() = 0;

  void PostTask(absl::AnyInvocable<void() &&> task, const Location& location = Location::Current()) {
    PostTaskImpl(std::move(task), PostTaskTraits{}, location);
  }
  void PostDelayedTask(absl::AnyInvocable<void() &&> task, TimeDelta delay,
                       const Location& location = Location::Current()) {
    PostDelayedTaskImpl(std::move(task), delay, PostDelayedTaskTraits{}, location);
  }
  void PostDelayedHighPrecisionTask(absl::AnyInvocable<void() &&> task, TimeDelta delay,
                                    const Location& location = Location::Current()) {
    PostDelayedTaskImpl(std::move(task), delay, PostDelayedTaskTraits{.high_precision = true}, location);
  }
  void PostDelayedTaskWithPrecision(DelayPrecision precision, absl::AnyInvocable<void() &&> task, TimeDelta delay,
                                    const Location& location = Location::Current()) {
    PostDelayedTaskImpl(std::move(task), delay,
                        PostDelayedTaskTraits{.high_precision = precision == DelayPrecision::kHigh}, location);
  }

  // The queue whose task runs on the calling thread, or nullptr.
  static TaskQueueBase* Current() { return currentSlot(); }
  bool IsCurrent() const { return Current() == this; }

protected:
  virtual void PostTaskImpl(absl::AnyInvocable<void() &&> task, const PostTaskTraits& traits,
                            const Location& location) = 0;
  virtual void PostDelayedTaskImpl(absl::AnyInvocable<void() &&> task, TimeDelta delay,
                                   const PostDelayedTaskTraits& traits, const Location& location) = 0;

  // Marks a queue as current on this thread for the setter's lifetime and
  // restores the previous one afterwards.
  class CurrentTaskQueueSetter {
  public:
    explicit CurrentTaskQueueSetter(TaskQueueBase* taskQueue) : m_previous(std::exchange(currentSlot(), taskQueue)) {}
    ~CurrentTaskQueueSetter() { currentSlot() = m_previous; }
    CurrentTaskQueueSetter(const CurrentTaskQueueSetter&) = delete;
    CurrentTaskQueueSetter& operator=(const CurrentTaskQueueSetter&) = delete;

  private:
    TaskQueueBase* const m_previous;
  };

  virtual ~TaskQueueBase() = default;

private:
  friend struct TaskQueueDeleter;

  static TaskQueueBase*& currentSlot() {
    static thread_local TaskQueueBase* current = nullptr;
    return current;
  }
};

struct TaskQueueDeleter {
  void operator()(TaskQueueBase* taskQueue) const {
    taskQueue->Delete();
    delete taskQueue;
  }
};

}  // namespace webrtc
