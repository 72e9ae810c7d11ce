#pragma once

#include "foundation/execution/callable.h"

#include <cstdint>
#include <memory>
#include <utility>

namespace foundation::execution {

// A unit of work bound to the back end (context executor or strand) it runs
// on. It holds that back end weakly: posting it after the back end is gone
// drops it. Moved, never copied; consumed by post or dispatch. Callable from
// any thread.
template <typename Backend>
class Task {
public:
  Task(std::weak_ptr<Backend> backend, Callable callable, std::uint64_t schedulerId = 0)
      : m_callable(std::move(callable)), m_backend(std::move(backend)), m_schedulerId(schedulerId) {}
  virtual ~Task() = default;

  Task(Task&&) noexcept = default;
  Task& operator=(Task&&) noexcept = default;
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;

  // 0 for a task made directly on a back end.
  std::uint64_t schedulerId() const { return m_schedulerId; }

  // Queues the work; it never runs inside this call.
  void post() && { submit(false); }
  // Runs the work inside this call when the caller already runs inside the
  // back end's executor, otherwise queues it as post does.
  void dispatch() && { submit(true); }

private:
  void submit(bool dispatch) {
    const std::shared_ptr<Backend> backend = m_backend.lock();
    Callable callable = std::move(m_callable);
    if (!backend) return;  // the strand is gone: nothing may run on it any more
    auto handler = [callable = std::move(callable)]() mutable { run(callable); };
    if (dispatch) {
      backend->dispatch(std::move(handler));
    } else {
      backend->post(std::move(handler));
    }
  }

  // What escapes a task is dropped here: the queues above log their own.
  static void run(Callable& callable) noexcept {
    try {
      callable();
    } catch (...) {
    }
  }

  Callable m_callable;
  std::weak_ptr<Backend> m_backend;
  std::uint64_t m_schedulerId = 0;
};

// A task made by a Scheduler; only that scheduler accepts it.
template <typename Backend>
class PostableTask : public Task<Backend> {
public:
  using Task<Backend>::Task;
};

}  // namespace foundation::execution
