#pragma once

#include "foundation/execution/execution_backend_base.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>

#include <memory>
#include <utility>

namespace foundation::execution::boost_impl {

// A Boost.Asio executor (a context's own, or a strand of it) behind the
// library's back-end interface. It also keeps the Asio context object alive,
// so that a back end outliving its stopped context stays safe to post to
// (such work simply never runs). Any thread.
template <typename Executor>
class BoostExecutionBackend : public ExecutionBackendBase<BoostExecutionBackend<Executor>> {
public:
  using executor_type = Executor;

  BoostExecutionBackend(Executor executor, std::shared_ptr<void> contextKeeper)
      : m_executor(std::move(executor)), m_contextKeeper(std::move(contextKeeper)) {}
  ~BoostExecutionBackend() override = default;

  const Executor& executor() const { return m_executor; }

  // Never runs the handler inside the call.
  template <typename Handler>
  void post(Handler&& handler) {
    boost::asio::post(m_executor, std::forward<Handler>(handler));
  }

  // Runs the handler inside the call when the caller already runs inside this
  // executor (for a strand: inside that very strand), otherwise queues it.
  template <typename Handler>
  void dispatch(Handler&& handler) {
    boost::asio::dispatch(m_executor, std::forward<Handler>(handler));
  }

private:
  Executor m_executor;
  std::shared_ptr<void> m_contextKeeper;
};

}  // namespace foundation::execution::boost_impl
