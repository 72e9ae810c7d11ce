#pragma once

namespace foundation::execution::boost_impl {

// One execution context per Boost.Asio back end; see
// thread_pool_execution_context.h and single_thread_execution_context.h.
template <typename AsioContext>
class ExecutionContext;

}  // namespace foundation::execution::boost_impl
