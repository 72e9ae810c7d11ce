#pragma once

#include "foundation/execution/boost_impl/single_thread_execution_context.h"
#include "foundation/execution/boost_impl/thread_pool_execution_context.h"

#include "std_utils/library_assertion.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <thread>
#include <unordered_set>

namespace foundation::execution {

// Thread count of the shared pool for a machine that reports
// `hardwareThreads` (0 when it cannot tell): one fewer, but at least 2.
constexpr std::uint64_t sharedThreadPoolSize(unsigned hardwareThreads) {
  return std::max<std::uint64_t>(hardwareThreads, 3) - 1;
}
inline std::uint64_t sharedThreadPoolSize() {
  return sharedThreadPoolSize(std::thread::hardware_concurrency());
}

// Builds the two Boost.Asio contexts.
struct DefaultExecutionContextFactory {
  using ThreadPoolContext = boost_impl::ThreadPoolExecutionContext;
  using SingleThreadContext = boost_impl::SingleThreadExecutionContext;

  static std::shared_ptr<ThreadPoolContext> makeThreadPool(std::uint64_t threadCount) {
    return std::make_shared<ThreadPoolContext>(threadCount);
  }
  static std::shared_ptr<SingleThreadContext> makeSingleThread() { return std::make_shared<SingleThreadContext>(); }
};

// Creates every execution context of the program and owns it for the rest of
// the run: one shared thread pool (started at construction) and any further
// pools and single threads (started by their users). Made once at start-up and
// shared through std::shared_ptr; destroying it stops and joins every context.
// Not locked: create operations and the destructor run on one thread at a
// time, never on a thread of its contexts.
template <typename Factory>
class ExecutionContextManager {
public:
  using ThreadPoolContext = typename Factory::ThreadPoolContext;
  using SingleThreadContext = typename Factory::SingleThreadContext;

  explicit ExecutionContextManager(std::uint64_t sharedThreadPoolThreadCount)
      : m_sharedThreadPoolThreadCount(sharedThreadPoolThreadCount) {
    m_sharedThreadPool = createThreadPoolExecutionContext(m_sharedThreadPoolThreadCount);
    m_sharedThreadPool->start();
  }

  ~ExecutionContextManager() {
    // Single threads first, then the pools.
    for (const auto& context : m_singleThreadContexts) stopQuietly(*context);
    for (const auto& context : m_threadPoolContexts) stopQuietly(*context);
    m_sharedThreadPool.reset();
    m_singleThreadContexts.clear();
    m_threadPoolContexts.clear();
  }

  ExecutionContextManager(const ExecutionContextManager&) = delete;
  ExecutionContextManager& operator=(const ExecutionContextManager&) = delete;

  // Registered, not started.
  std::shared_ptr<ThreadPoolContext> createThreadPoolExecutionContext(std::uint64_t threadCount) {
    auto context = Factory::makeThreadPool(threadCount);
    const auto insertion = m_threadPoolContexts.insert(context);
    LIB_ASSERT(insertion.second);
    return context;
  }

  // Registered, not started.
  std::shared_ptr<SingleThreadContext> createSingleThreadExecutionContext() {
    auto context = Factory::makeSingleThread();
    const auto insertion = m_singleThreadContexts.insert(context);
    LIB_ASSERT(insertion.second);
    return context;
  }

  std::shared_ptr<ThreadPoolContext> getSharedThreadPoolContext() const { return m_sharedThreadPool; }

  std::uint64_t sharedThreadPoolThreadCount() const { return m_sharedThreadPoolThreadCount; }

private:
  template <typename Context>
  static void stopQuietly(Context& context) noexcept {
    try {
      if (context.isStarted()) context.stop();
    } catch (...) {
      // A context that fails to stop must not keep the others running.
    }
  }

  const std::uint64_t m_sharedThreadPoolThreadCount;
  std::unordered_set<std::shared_ptr<SingleThreadContext>> m_singleThreadContexts;
  std::unordered_set<std::shared_ptr<ThreadPoolContext>> m_threadPoolContexts;
  std::shared_ptr<ThreadPoolContext> m_sharedThreadPool;
};

}  // namespace foundation::execution
