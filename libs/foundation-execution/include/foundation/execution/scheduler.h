#pragma once

#include "foundation/execution/task.h"

#include "std_utils/library_assertion.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>

namespace foundation::execution {

// One serial executor (strand back end) of a context, shared by the schedulers
// and queues that run on it.
template <typename Backend>
class Strand {
public:
  explicit Strand(std::shared_ptr<Backend> backend) : m_backend(std::move(backend)) {}

  const std::shared_ptr<Backend>& backend() const { return m_backend; }

private:
  std::shared_ptr<Backend> m_backend;
};

// Ties units of work to one strand: tasks it makes run there one at a time, in
// the order they were queued. It accepts only tasks it made itself. Every
// scheduler of one type has its own id from a process-wide counter (the first
// is 1). All operations may be called from any thread.
template <typename Backend>
class Scheduler {
public:
  using StrandType = Strand<Backend>;

  explicit Scheduler(std::shared_ptr<StrandType> strand)
      : m_strandOwner(std::move(strand)), m_strand(m_strandOwner.get()), m_schedulerId(nextId()) {}

  template <typename F>
  PostableTask<Backend> makeTask(F&& callable) const {
    return PostableTask<Backend>(m_strand->backend(), Callable(std::forward<F>(callable)), m_schedulerId);
  }

  // Queues the task on the strand, behind everything already queued there.
  void post(PostableTask<Backend> task) const {
    if (!LIB_ASSERT_MSG(task.schedulerId() == m_schedulerId, "PostableTask was produced by another scheduler")) return;
    std::move(task).post();
  }

  // Runs the task inside the call when the caller already runs inside this
  // strand, otherwise queues it.
  void dispatch(PostableTask<Backend> task) const {
    if (!LIB_ASSERT_MSG(task.schedulerId() == m_schedulerId, "PostableTask was produced by another scheduler")) return;
    std::move(task).dispatch();
  }

  std::uint64_t schedulerId() const { return m_schedulerId; }
  const std::shared_ptr<StrandType>& strand() const { return m_strandOwner; }

private:
  static std::uint64_t nextId() {
    static std::atomic<std::uint64_t> counter{0};
    return counter.fetch_add(1, std::memory_order_relaxed) + 1;
  }

  std::shared_ptr<StrandType> m_strandOwner;
  StrandType* m_strand;
  std::uint64_t m_schedulerId;
};

}  // namespace foundation::execution
