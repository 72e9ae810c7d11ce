#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace foundation::execution {

// Move-only, type-erased unit of work with no arguments and no result, invoked
// at most once by the runner. Invoking an empty one throws
// std::bad_function_call.
class Callable {
public:
  Callable() = default;

  template <typename F, typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Callable> &&
                                                    std::is_invocable_v<std::decay_t<F>&>>>
  Callable(F&& function) : m_impl(std::make_unique<Model<std::decay_t<F>>>(std::forward<F>(function))) {}

  Callable(Callable&&) noexcept = default;
  Callable& operator=(Callable&&) noexcept = default;

  void operator()() {
    if (!m_impl) throw std::bad_function_call();
    m_impl->call();
  }

  explicit operator bool() const { return static_cast<bool>(m_impl); }

private:
  struct Concept {
    virtual ~Concept() = default;
    virtual void call() = 0;
  };
  template <typename F>
  struct Model final : Concept {
    explicit Model(F&& f) : function(std::move(f)) {}
    explicit Model(const F& f) : function(f) {}
    void call() override { std::invoke(function); }
    F function;
  };

  std::unique_ptr<Concept> m_impl;
};

}  // namespace foundation::execution
