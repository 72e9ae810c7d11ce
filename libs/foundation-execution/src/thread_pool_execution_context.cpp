#include "foundation/execution/boost_impl/thread_pool_execution_context.h"

#include "std_utils/library_assertion.h"

namespace foundation::execution::boost_impl {

namespace {

void stopAndJoin(boost::asio::thread_pool& pool) {
  pool.stop();
  pool.join();
}

}  // namespace

ExecutionContext<boost::asio::thread_pool>::ExecutionContext(std::uint64_t threadCount) : m_threadCount(threadCount) {}

ExecutionContext<boost::asio::thread_pool>::~ExecutionContext() {
  // Normally the manager has stopped it; a pool made elsewhere still must not
  // leave threads behind.
  if (m_threadPool.has_value()) stopAndJoin(**m_threadPool);
}

void ExecutionContext<boost::asio::thread_pool>::startImpl() {
  if (!LIB_ASSERT(!m_threadPool.has_value())) {
    stopAndJoin(**m_threadPool);
    m_threadPool.reset();
  }
  auto pool = std::make_shared<boost::asio::thread_pool>(m_threadCount);
  m_threadPool = pool;
  m_backend = std::make_shared<Backend>(pool->get_executor(), pool);
}

void ExecutionContext<boost::asio::thread_pool>::stopImpl() {
  if (!LIB_ASSERT(m_threadPool.has_value())) return;
  stopAndJoin(**m_threadPool);
  // Back ends may still hold the pool object; it goes with the last of them.
  m_threadPool.reset();
}

auto ExecutionContext<boost::asio::thread_pool>::createStrandImpl() -> std::shared_ptr<StrandBackend> {
  if (!LIB_ASSERT(m_threadPool.has_value())) return nullptr;
  const auto& pool = *m_threadPool;
  return std::make_shared<StrandBackend>(boost::asio::make_strand(pool->get_executor()), pool);
}

}  // namespace foundation::execution::boost_impl
