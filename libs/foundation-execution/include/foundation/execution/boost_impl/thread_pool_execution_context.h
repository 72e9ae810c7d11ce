#pragma once

#include "foundation/execution/boost_impl/boost_execution_backend.h"
#include "foundation/execution/boost_impl/execution_context.h"

#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>

#include <cstdint>
#include <memory>
#include <optional>

namespace foundation::execution::boost_impl {

// A pool of worker threads. Created (not started) and owned by the
// ExecutionContextManager, which stops it when it goes; start/stop are called
// from one thread at a time, strands and tasks may be used from any thread.
template <>
class ExecutionContext<boost::asio::thread_pool> {
public:
  using Executor = boost::asio::thread_pool::executor_type;
  using StrandExecutor = boost::asio::strand<Executor>;
  using Backend = BoostExecutionBackend<Executor>;
  using StrandBackend = BoostExecutionBackend<StrandExecutor>;

  explicit ExecutionContext(std::uint64_t threadCount);
  ~ExecutionContext();
  ExecutionContext(const ExecutionContext&) = delete;
  ExecutionContext& operator=(const ExecutionContext&) = delete;

  void start() { startImpl(); }
  // Handlers not yet started are abandoned; the worker threads are joined.
  void stop() { stopImpl(); }
  bool isStarted() const { return m_threadPool.has_value(); }

  // A new strand on the pool; empty when the context is not started.
  std::shared_ptr<StrandBackend> createStrand() { return createStrandImpl(); }
  // The pool's own executor, made at start (empty before the first start).
  std::shared_ptr<Backend> backend() const { return m_backend; }

  std::uint64_t threadCount() const { return m_threadCount; }

private:
  void startImpl();
  void stopImpl();
  std::shared_ptr<StrandBackend> createStrandImpl();

  const std::uint64_t m_threadCount;
  // Present exactly while started. Shared with the back ends, which keep the
  // stopped pool object alive until the last of them goes.
  std::optional<std::shared_ptr<boost::asio::thread_pool>> m_threadPool;
  std::shared_ptr<Backend> m_backend;
};

using ThreadPoolExecutionContext = ExecutionContext<boost::asio::thread_pool>;

}  // namespace foundation::execution::boost_impl
