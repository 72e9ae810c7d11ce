#pragma once

#include "vadiz/tasks/execution_context_manager.h"

#include "absl/functional/any_invocable.h"
#include "absl/strings/string_view.h"
#include "api/task_queue/task_queue_base.h"

#include <chrono>
#include <memory>
#include <string>

namespace vadiz::tasks {

// A media-stack task queue that is one strand of an execution context (the
// shared pool or a dedicated thread): tasks run one at a time, possibly on
// different threads of the context; queues run in parallel with each other.
// Delayed tasks are timed on the wall clock with millisecond resolution.
// Made by TaskQueueFactory and owned by whoever asked for it; posting is
// allowed from any thread, Delete from any thread but the queue's own tasks.
// Instantiated for ThreadPoolExecutionContext and SingleThreadExecutionContext.
template <typename Context>
class TaskQueue final : public webrtc::TaskQueueBase {
public:
  // `context` must be started.
  TaskQueue(absl::string_view name, const std::shared_ptr<Context>& context);

  void Delete() override;

  // False once Delete has begun; no task of the queue starts after that.
  bool isWorking() const;

protected:
  void PostTaskImpl(absl::AnyInvocable<void() &&> task, const PostTaskTraits& traits,
                    const webrtc::Location& location) override;
  void PostDelayedTaskImpl(absl::AnyInvocable<void() &&> task, webrtc::TimeDelta delay,
                           const PostDelayedTaskTraits& traits, const webrtc::Location& location) override;
  ~TaskQueue() override;

private:
  // Everything that queued work, timer completions and delayed batches touch
  // lives here; they hold it weakly, so it goes with the queue object.
  struct State;
  using Deadline = std::chrono::time_point<std::chrono::system_clock, std::chrono::microseconds>;

  void setStopWorkingSync();
  // Called with the state's mutex held.
  static void scheduleDelayedExecution(const std::shared_ptr<State>& state, Deadline deadline);
  static void executeDelayedTasks(const std::shared_ptr<State>& state, Deadline now);
  static void runTask(State& state, absl::AnyInvocable<void() &&> task);

  std::string m_name;
  std::shared_ptr<State> m_state;
};

extern template class TaskQueue<ThreadPoolExecutionContext>;
extern template class TaskQueue<SingleThreadExecutionContext>;

}  // namespace vadiz::tasks
