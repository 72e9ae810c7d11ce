#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>

namespace test_support {

// Generous: only a broken implementation ever waits this long.
inline constexpr std::chrono::seconds kPatience{20};

// A one-shot flag that threads can wait on with a time limit.
class Event {
public:
  // Notifies under the lock: a waiter may destroy the event as soon as it
  // sees the flag.
  void set() {
    std::lock_guard lock(m_mutex);
    m_set = true;
    m_cv.notify_all();
  }
  bool wait(std::chrono::milliseconds limit = kPatience) {
    std::unique_lock lock(m_mutex);
    return m_cv.wait_for(lock, limit, [&] { return m_set; });
  }
  bool isSet() const {
    std::lock_guard lock(m_mutex);
    return m_set;
  }

private:
  mutable std::mutex m_mutex;
  std::condition_variable m_cv;
  bool m_set = false;
};

// Lets `count` parties meet; arriving returns false when the others did not
// all arrive in time (that is: they could not run at the same time).
class Rendezvous {
public:
  explicit Rendezvous(std::size_t count) : m_count(count) {}
  bool arriveAndWait(std::chrono::milliseconds limit = kPatience) {
    std::unique_lock lock(m_mutex);
    if (++m_arrived >= m_count) m_cv.notify_all();
    return m_cv.wait_for(lock, limit, [&] { return m_arrived >= m_count; });
  }

private:
  std::mutex m_mutex;
  std::condition_variable m_cv;
  std::size_t m_count;
  std::size_t m_arrived = 0;
};

// Polls `condition` until it holds or the patience runs out.
inline bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = kPatience) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace test_support
