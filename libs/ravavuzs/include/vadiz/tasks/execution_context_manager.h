#pragma once

#include "foundation/execution/execution_context_manager.h"

namespace vadiz::tasks {

// The program's one execution-context manager type.
using ExecutionContextManager =
    foundation::execution::ExecutionContextManager<foundation::execution::DefaultExecutionContextFactory>;
using ThreadPoolExecutionContext = foundation::execution::boost_impl::ThreadPoolExecutionContext;
using SingleThreadExecutionContext = foundation::execution::boost_impl::SingleThreadExecutionContext;

}  // namespace vadiz::tasks
