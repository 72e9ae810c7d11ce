#pragma once

// A one-byte spin lock for state that a media thread and a configuring thread
// share for a few instructions at a time. Not re-entrant; never hold it while
// calling into another object unless that object's contract says so. Usable
// with std::lock_guard / std::unique_lock from any thread.

#include <atomic>
#include <cstdint>

namespace vadiz::metrics {

class SpinLock {
public:
  SpinLock() = default;
  SpinLock(const SpinLock&) = delete;
  SpinLock& operator=(const SpinLock&) = delete;

  void lock() noexcept {
    while (m_flag.exchange(1, std::memory_order_acquire) == 1) {
      // Wait on a plain read so the cache line is not bounced by writes.
      while (m_flag.load(std::memory_order_relaxed) == 1) pause();
    }
  }

  bool try_lock() noexcept { return m_flag.exchange(1, std::memory_order_acquire) == 0; }

  void unlock() noexcept { m_flag.store(0, std::memory_order_release); }

private:
  static void pause() noexcept {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
  }

  std::atomic<std::uint8_t> m_flag{0};
};

}  // namespace vadiz::metrics
