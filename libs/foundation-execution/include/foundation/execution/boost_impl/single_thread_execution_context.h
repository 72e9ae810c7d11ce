#pragma once

#include "foundation/execution/boost_impl/boost_execution_backend.h"
#include "foundation/execution/boost_impl/execution_context.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/strand.hpp>

#include <memory>
#include <optional>
#include <thread>

namespace foundation::execution::boost_impl {

// One dedicated thread running an io_context. Created (not started) and owned
// by the ExecutionContextManager, which stops it before it goes; it cannot be
// restarted. start/stop from one thread at a time; strands and tasks from any.
template <>
class ExecutionContext<boost::asio::io_context> {
public:
  using Executor = boost::asio::io_context::executor_type;
  using StrandExecutor = boost::asio::strand<Executor>;
  using Backend = BoostExecutionBackend<Executor>;
  using StrandBackend = BoostExecutionBackend<StrandExecutor>;

  ExecutionContext();
  ~ExecutionContext();
  ExecutionContext(const ExecutionContext&) = delete;
  ExecutionContext& operator=(const ExecutionContext&) = delete;

  // Throws std::system_error when the thread cannot be created.
  void start() { startImpl(); }
  // Handlers not yet started are abandoned; the thread is joined.
  void stop() { stopImpl(); }
  bool isStarted() const { return m_thread.has_value(); }

  // A new strand on the thread; empty when the context is not started.
  std::shared_ptr<StrandBackend> createStrand() { return createStrandImpl(); }
  // The io_context's own executor, made at start (empty before start).
  std::shared_ptr<Backend> backend() const { return m_backend; }

private:
  void startImpl();
  void stopImpl();
  std::shared_ptr<StrandBackend> createStrandImpl();

  // Shared with the back ends: they keep the stopped io_context alive.
  std::shared_ptr<boost::asio::io_context> m_ioContext;
  std::shared_ptr<Backend> m_backend;
  std::optional<boost::asio::executor_work_guard<Executor>> m_workGuard;
  std::optional<std::thread> m_thread;
};

using SingleThreadExecutionContext = ExecutionContext<boost::asio::io_context>;

}  // namespace foundation::execution::boost_impl
