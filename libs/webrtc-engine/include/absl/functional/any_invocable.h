#pragma once

// Our own move-only type-erased callable in the shape of Abseil's
// AnyInvocable, covering the signatures the media stack uses: R(Args...),
// R(Args...) const and R(Args...) &&. Small callables are kept inline, others
// on the heap. Calling an empty one throws std::bad_function_call instead of
// being undefined, so a stray empty task shows up as an exception.

#include <cstddef>
#include <functional>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace absl {

namespace internal_any_invocable {

inline constexpr std::size_t kInlineSize = 4 * sizeof(void*);

union Storage {
  void* remote;
  alignas(std::max_align_t) unsigned char local[kInlineSize];
};

enum class Operation { Move, Destroy };

using Manager = void (*)(Operation, Storage* from, Storage* to) noexcept;

template <class T>
inline constexpr bool kStoredInline =
    sizeof(T) <= kInlineSize && alignof(T) <= alignof(std::max_align_t) && std::is_nothrow_move_constructible_v<T>;

template <class T>
T* target(Storage& storage) noexcept {
  if constexpr (kStoredInline<T>) {
    return std::launder(reinterpret_cast<T*>(&storage.local));
  } else {
    return static_cast<T*>(storage.remote);
  }
}

template <class T>
void manage(Operation op, Storage* from, Storage* to) noexcept {
  if constexpr (kStoredInline<T>) {
    T* object = target<T>(*from);
    if (op == Operation::Move) ::new (static_cast<void*>(&to->local)) T(std::move(*object));
    object->~T();
  } else {
    if (op == Operation::Move) {
      to->remote = from->remote;
    } else {
      delete static_cast<T*>(from->remote);
    }
  }
}

template <class T, class... A>
void construct(Storage& storage, A&&... args) {
  if constexpr (kStoredInline<T>) {
    ::new (static_cast<void*>(&storage.local)) T(std::forward<A>(args)...);
  } else {
    storage.remote = new T(std::forward<A>(args)...);
  }
}

template <class F>
bool isNull(const F& f) noexcept {
  if constexpr (std::is_pointer_v<F> || std::is_member_pointer_v<F>) {
    return f == nullptr;
  } else {
    return false;
  }
}

// QualifiedT is the callable's type as the signature invokes it (T&, const T&
// or T&&).
template <bool IsConst, bool IsRvalue, class R, class... Args>
class Core {
public:
  using result_type = R;

  Core() noexcept = default;
  Core(Core&& other) noexcept { moveFrom(other); }
  Core& operator=(Core&& other) noexcept {
    if (this != &other) {
      reset();
      moveFrom(other);
    }
    return *this;
  }
  ~Core() { reset(); }

  explicit operator bool() const noexcept { return m_invoker != nullptr; }

protected:
  template <class T>
  using Qualified = std::conditional_t<IsRvalue, std::conditional_t<IsConst, const T&&, T&&>,
                                       std::conditional_t<IsConst, const T&, T&>>;

  template <class F>
  static constexpr bool kAccepts = std::is_invocable_r_v<R, Qualified<std::decay_t<F>>, Args...>;

  template <class F>
  void assign(F&& f) {
    using T = std::decay_t<F>;
    if (isNull(f)) return;
    construct<T>(m_storage, std::forward<F>(f));
    m_manager = &manage<T>;
    m_invoker = [](Storage& storage, Args&&... args) -> R {
      return std::invoke(static_cast<Qualified<T>>(*target<T>(storage)), std::forward<Args>(args)...);
    };
  }

  R invoke(Args&&... args) const {
    if (m_invoker == nullptr) throw std::bad_function_call();
    return m_invoker(m_storage, std::forward<Args>(args)...);
  }

  void reset() noexcept {
    if (m_manager != nullptr) m_manager(Operation::Destroy, &m_storage, nullptr);
    m_manager = nullptr;
    m_invoker = nullptr;
  }

  void moveFrom(Core& other) noexcept {
    if (other.m_manager != nullptr) other.m_manager(Operation::Move, &other.m_storage, &m_storage);
    m_manager = std::exchange(other.m_manager, nullptr);
    m_invoker = std::exchange(other.m_invoker, nullptr);
  }

private:
  mutable Storage m_storage{};
  Manager m_manager = nullptr;
  R (*m_invoker)(Storage&, Args&&...) = nullptr;
};

}  // namespace internal_any_invocable

template <class Signature>
class AnyInvocable;

#define ABSL_OWN_ANY_INVOCABLE(IS_CONST, IS_RVALUE, QUALIFIERS)                                                       \
  template <class R, class... Args>                                                                                   \
  class AnyInvocable<R(Args...) QUALIFIERS> : private internal_any_invocable::Core<IS_CONST, IS_RVALUE, R, Args...> { \
    using Base = internal_any_invocable::Core<IS_CONST, IS_RVALUE, R, Args...>;                                       \
                                                                                                                      \
  public:                                                                                                             \
    using typename Base::result_type;                                                                                 \
    AnyInvocable() noexcept = default;                                                                                \
    AnyInvocable(std::nullptr_t) noexcept {}                                                                          \
    AnyInvocable(AnyInvocable&&) noexcept = default;                                                                  \
    AnyInvocable& operator=(AnyInvocable&&) noexcept = default;                                                       \
    AnyInvocable(const AnyInvocable&) = delete;                                                                       \
    AnyInvocable& operator=(const AnyInvocable&) = delete;                                                            \
    template <class F,                                                                                                \
              class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, AnyInvocable> &&                              \
                                       std::is_constructible_v<std::decay_t<F>, F> && Base::template kAccepts<F>>>    \
    AnyInvocable(F&& f) {                                                                                             \
      this->assign(std::forward<F>(f));                                                                               \
    }                                                                                                                 \
    AnyInvocable& operator=(std::nullptr_t) noexcept {                                                                \
      this->reset();                                                                                                  \
      return *this;                                                                                                   \
    }                                                                                                                 \
    template <class F,                                                                                                \
              class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, AnyInvocable> && Base::template kAccepts<F>>> \
    AnyInvocable& operator=(F&& f) {                                                                                  \
      AnyInvocable(std::forward<F>(f)).swap(*this);                                                                   \
      return *this;                                                                                                   \
    }                                                                                                                 \
    void swap(AnyInvocable& other) noexcept {                                                                         \
      AnyInvocable tmp(std::move(other));                                                                             \
      other = std::move(*this);                                                                                       \
      *this = std::move(tmp);                                                                                         \
    }                                                                                                                 \
    using Base::operator bool;                                                                                        \
    R operator()(Args... args) QUALIFIERS { return this->invoke(std::forward<Args>(args)...); }                       \
    friend bool operator==(const AnyInvocable& f, std::nullptr_t) noexcept { return !f; }                             \
  };

ABSL_OWN_ANY_INVOCABLE(false, false, )
ABSL_OWN_ANY_INVOCABLE(true, false, const)
ABSL_OWN_ANY_INVOCABLE(false, true, &&)

#undef ABSL_OWN_ANY_INVOCABLE

}  // namespace absl
