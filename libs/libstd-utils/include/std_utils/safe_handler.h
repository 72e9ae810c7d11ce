#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace std_utils {

// A callback guarded by a weak reference to its owner: work posted to another
// thread carries one, and once the owner is gone the callback is not called.
// Calling locks the owner for the duration of the call, so the owner cannot
// go away while its callback runs. Copyable; callable from any thread.
template <typename Owner, typename... Args>
class SafeHandler {
public:
  using Callback = std::function<void(Args...)>;

  SafeHandler() = default;
  SafeHandler(std::weak_ptr<Owner> owner, Callback callback)
      : m_owner(std::move(owner)), m_callback(std::move(callback)) {}

  // Returns whether the callback was called.
  bool operator()(Args... args) const {
    const std::shared_ptr<Owner> owner = m_owner.lock();
    if (!owner || !m_callback) return false;
    m_callback(std::forward<Args>(args)...);
    return true;
  }

  const std::weak_ptr<Owner>& owner() const { return m_owner; }
  const Callback& callback() const { return m_callback; }

private:
  std::weak_ptr<Owner> m_owner;
  Callback m_callback;
};

template <typename... Args, typename Owner, typename F>
SafeHandler<Owner, Args...> makeSafeHandler(const std::shared_ptr<Owner>& owner, F&& callback) {
  return SafeHandler<Owner, Args...>(owner, std::forward<F>(callback));
}

template <typename... Args, typename Owner, typename F>
SafeHandler<Owner, Args...> makeSafeHandler(std::weak_ptr<Owner> owner, F&& callback) {
  return SafeHandler<Owner, Args...>(std::move(owner), std::forward<F>(callback));
}

}  // namespace std_utils
