#pragma once

#include "foundation/execution/task.h"

#include <memory>
#include <utility>

namespace foundation::execution {

// What every back end shares: making tasks bound to itself. Back ends are held
// by std::shared_ptr (tasks keep only weak references).
template <typename Derived>
class ExecutionBackendBase : public std::enable_shared_from_this<Derived> {
public:
  virtual ~ExecutionBackendBase() = default;

  // A task that runs `callable` on this back end, outside any scheduler.
  template <typename F>
  Task<Derived> makeTask(F&& callable) {
    return Task<Derived>(this->weak_from_this(), Callable(std::forward<F>(callable)));
  }
};

}  // namespace foundation::execution
