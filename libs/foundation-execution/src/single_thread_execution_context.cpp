#include "foundation/execution/boost_impl/single_thread_execution_context.h"

#include "std_utils/library_assertion.h"

namespace foundation::execution::boost_impl {

ExecutionContext<boost::asio::io_context>::ExecutionContext()
    : m_ioContext(std::make_shared<boost::asio::io_context>()), m_workGuard(m_ioContext->get_executor()) {}

ExecutionContext<boost::asio::io_context>::~ExecutionContext() {
  if (!m_thread) return;
  // Normally the manager has stopped it; a thread must never be left joinable.
  m_workGuard.reset();
  m_ioContext->stop();
  if (m_thread->get_id() == std::this_thread::get_id()) {
    m_thread->detach();
  } else if (m_thread->joinable()) {
    m_thread->join();
  }
}

void ExecutionContext<boost::asio::io_context>::startImpl() {
  if (!LIB_ASSERT(!m_thread.has_value())) return;
  m_thread.emplace([ioContext = m_ioContext] {
    // A raw handler that throws must not end the thread while work remains.
    for (;;) {
      try {
        ioContext->run();
        return;
      } catch (...) {
      }
    }
  });
  m_backend = std::make_shared<Backend>(m_ioContext->get_executor(), m_ioContext);
}

void ExecutionContext<boost::asio::io_context>::stopImpl() {
  if (!LIB_ASSERT(m_thread.has_value() && m_thread->joinable())) {
    m_thread.reset();
    return;
  }
  m_workGuard.reset();
  m_ioContext->stop();
  if (m_thread->joinable()) m_thread->join();
  m_thread.reset();
}

auto ExecutionContext<boost::asio::io_context>::createStrandImpl() -> std::shared_ptr<StrandBackend> {
  if (!LIB_ASSERT(m_thread.has_value() && m_thread->joinable())) return nullptr;
  return std::make_shared<StrandBackend>(boost::asio::make_strand(m_ioContext->get_executor()), m_ioContext);
}

}  // namespace foundation::execution::boost_impl
