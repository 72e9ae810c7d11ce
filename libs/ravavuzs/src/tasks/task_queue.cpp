#include "vadiz/tasks/task_queue.h"

#include "foundation/execution/scheduler.h"

#include <spdlog/spdlog.h>
#include <boost/asio/basic_waitable_timer.hpp>
#include <boost/asio/error.hpp>
#include <boost/system/system_error.hpp>

#include <atomic>
#include <chrono>
#include <exception>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace vadiz::tasks {

template <typename Context>
struct TaskQueue<Context>::State {
  using Clock = std::chrono::system_clock;
  using Key = std::pair<Deadline, std::uint64_t>;  // deadline, then posting order
  using Timer = boost::asio::basic_waitable_timer<Clock, boost::asio::wait_traits<Clock>, typename Context::Executor>;
  using Scheduler = foundation::execution::Scheduler<typename Context::StrandBackend>;
  using Strand = typename Scheduler::StrandType;

  State(webrtc::TaskQueueBase* owner, const std::shared_ptr<Context>& context)
      : contextBackend(context->backend()),
        queue(owner),
        timer(contextBackend->executor()),
        scheduler(std::make_shared<Strand>(context->createStrand())) {}

  // Keeps the Asio context object alive for the timer; declared first so it
  // goes last.
  const std::shared_ptr<typename Context::Backend> contextBackend;
  webrtc::TaskQueueBase* const queue;
  std::atomic<bool> working{true};
  std::mutex mutex;
  std::map<Key, absl::AnyInvocable<void() &&>> delayedTasks;  // guarded by mutex
  std::uint64_t nextSequence = 0;                             // guarded by mutex
  Timer timer;                                                // guarded by mutex
  const Scheduler scheduler;
};

template <typename Context>
TaskQueue<Context>::TaskQueue(absl::string_view name, const std::shared_ptr<Context>& context)
    : m_name(name), m_state(std::make_shared<State>(this, context)) {}

template <typename Context>
TaskQueue<Context>::~TaskQueue() = default;

template <typename Context>
bool TaskQueue<Context>::isWorking() const {
  return m_state->working.load();
}

template <typename Context>
void TaskQueue<Context>::runTask(State& state, absl::AnyInvocable<void() &&> task) {
  const CurrentTaskQueueSetter current(state.queue);
  if (!state.working.load()) return;
  try {
    std::move(task)();
  } catch (const std::exception& e) {
    spdlog::error("TaskQueue: the task raised an exception: {}", e.what());
  }
}

template <typename Context>
void TaskQueue<Context>::PostTaskImpl(absl::AnyInvocable<void() &&> task, const PostTaskTraits& /*traits*/,
                                      const webrtc::Location& /*location*/) {
  const std::shared_ptr<State>& state = m_state;
  if (!state->working.load()) return;
  state->scheduler.post(
      state->scheduler.makeTask([weak = std::weak_ptr<State>(state), task = std::move(task)]() mutable {
        if (const auto alive = weak.lock()) runTask(*alive, std::move(task));
      }));
}

template <typename Context>
void TaskQueue<Context>::PostDelayedTaskImpl(absl::AnyInvocable<void() &&> task, webrtc::TimeDelta delay,
                                             const PostDelayedTaskTraits& /*traits*/,
                                             const webrtc::Location& /*location*/) {
  const std::shared_ptr<State>& state = m_state;
  if (!state->working.load()) return;
  const std::lock_guard lock(state->mutex);
  if (!state->working.load()) return;  // Delete may have cleared the map meanwhile
  const auto deadline = std::chrono::time_point_cast<std::chrono::microseconds>(State::Clock::now()) +
                        std::chrono::microseconds(std::chrono::milliseconds(delay.ms()));
  auto& tasks = state->delayedTasks;
  const bool earliest = tasks.empty() || deadline < tasks.begin()->first.first;
  tasks.emplace(typename State::Key(deadline, state->nextSequence++), std::move(task));
  if (earliest) scheduleDelayedExecution(state, deadline);
}

template <typename Context>
void TaskQueue<Context>::scheduleDelayedExecution(const std::shared_ptr<State>& state, Deadline deadline) {
  try {
    state->timer.expires_at(deadline);
  } catch (const boost::system::system_error& e) {
    spdlog::trace("Boost.Asio timer has failed: {}", e.what());
    return;
  }
  state->timer.async_wait([weak = std::weak_ptr<State>(state)](const boost::system::error_code& error) {
    if (error == boost::asio::error::operation_aborted) return;
    if (error) {
      spdlog::trace("Failed to wait on Boost.Asio timer: {}", error.message());
      return;
    }
    const auto alive = weak.lock();
    if (!alive) return;
    // The completion runs outside the strand, so the batch is queued on it.
    alive->scheduler.dispatch(alive->scheduler.makeTask([weak] {
      if (const auto again = weak.lock()) {
        executeDelayedTasks(again, std::chrono::time_point_cast<std::chrono::microseconds>(State::Clock::now()));
      }
    }));
  });
}

template <typename Context>
void TaskQueue<Context>::executeDelayedTasks(const std::shared_ptr<State>& state, Deadline now) {
  if (!state->working.load()) return;
  std::vector<absl::AnyInvocable<void() &&>> due;
  {
    const std::lock_guard lock(state->mutex);
    auto& tasks = state->delayedTasks;
    while (!tasks.empty() && tasks.begin()->first.first <= now) {
      if (tasks.begin()->second) due.push_back(std::move(tasks.begin()->second));
      tasks.erase(tasks.begin());
    }
    if (!tasks.empty()) scheduleDelayedExecution(state, tasks.begin()->first.first);
  }
  for (auto& task : due) runTask(*state, std::move(task));
}

template <typename Context>
void TaskQueue<Context>::setStopWorkingSync() {
  State& state = *m_state;
  if (!state.working.exchange(false)) return;
  // From one of our own tasks there is nothing to wait for but ourselves.
  if (IsCurrent()) return;
  std::promise<void> stopped;
  std::future<void> done = stopped.get_future();
  state.scheduler.post(state.scheduler.makeTask([stopped = std::move(stopped)]() mutable { stopped.set_value(); }));
  done.wait();
}

template <typename Context>
void TaskQueue<Context>::Delete() {
  setStopWorkingSync();
  std::map<typename State::Key, absl::AnyInvocable<void() &&>> dropped;
  {
    const std::lock_guard lock(m_state->mutex);
    try {
      m_state->timer.cancel();
    } catch (const boost::system::system_error& e) {
      spdlog::trace("Boost.Asio timer has failed: {}", e.what());
    }
    dropped.swap(m_state->delayedTasks);
  }
  // Dropped outside the lock: a task's destructor may post to this queue.
}

template class TaskQueue<ThreadPoolExecutionContext>;
template class TaskQueue<SingleThreadExecutionContext>;

}  // namespace vadiz::tasks
