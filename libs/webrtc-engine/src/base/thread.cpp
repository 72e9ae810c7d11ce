#include "rtc_base/thread.h"

#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <thread>

#include "rtc_base/logging.h"
#include "rtc_base/null_socket_server.h"
#include "rtc_base/physical_socket_server.h"

namespace rtc {

namespace {

thread_local Thread* tCurrentThread = nullptr;

using Clock = std::chrono::steady_clock;

}  // namespace

struct Thread::State {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<absl::AnyInvocable<void() &&>> ready;
  // Keyed by due time, then by posting order so equal times keep their order.
  std::map<std::pair<Clock::time_point, uint64_t>, absl::AnyInvocable<void() &&>> delayed;
  uint64_t sequence = 0;
  bool started = false;
  bool stopping = false;
  std::thread thread;
  std::thread::id id;
};

Thread::Thread() : Thread(nullptr) {}

Thread::Thread(std::unique_ptr<SocketServer> socket_server)
    : m_socketServer(socket_server ? std::move(socket_server) : std::make_unique<NullSocketServer>()),
      m_state(std::make_unique<State>()) {}

Thread::~Thread() { Stop(); }

std::unique_ptr<Thread> Thread::Create() { return std::make_unique<Thread>(); }

std::unique_ptr<Thread> Thread::CreateWithSocketServer() {
  return std::make_unique<Thread>(std::make_unique<PhysicalSocketServer>());
}

Thread* Thread::Current() { return tCurrentThread; }

bool Thread::SetName(absl::string_view name, const void* obj) {
  std::lock_guard lock(m_state->mutex);
  if (m_state->started) return false;
  m_name = std::string(name);
  if (obj != nullptr) {
    char suffix[32];
    std::snprintf(suffix, sizeof(suffix), " 0x%p", obj);
    m_name += suffix;
  }
  return true;
}

bool Thread::Start() {
  std::lock_guard lock(m_state->mutex);
  if (m_state->started) return false;
  m_state->started = true;
  m_state->stopping = false;
  m_state->thread = std::thread([this] { run(); });
  m_state->id = m_state->thread.get_id();
  return true;
}

void Thread::Stop() {
  std::thread thread;
  {
    std::unique_lock lock(m_state->mutex);
    if (!m_state->thread.joinable()) {
      m_state->ready.clear();
      m_state->delayed.clear();
      return;
    }
    if (std::this_thread::get_id() == m_state->id) {
      // Joining ourselves would deadlock and returning would let the owner
      // free a thread that is still running: both are worse than stopping.
      std::fprintf(stderr, "rtc::Thread '%s' stopped from its own thread\n", m_name.c_str());
      std::abort();
    }
    m_state->stopping = true;
    thread = std::move(m_state->thread);
  }
  m_state->wake.notify_all();
  thread.join();
  // Tasks are destroyed outside the lock: their destructors may post.
  std::deque<absl::AnyInvocable<void() &&>> ready;
  std::map<std::pair<Clock::time_point, uint64_t>, absl::AnyInvocable<void() &&>> delayed;
  {
    std::lock_guard lock(m_state->mutex);
    ready.swap(m_state->ready);
    delayed.swap(m_state->delayed);
  }
}

bool Thread::IsRunning() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->started && !m_state->stopping && m_state->thread.joinable();
}

bool Thread::IsCurrent() const { return tCurrentThread == this; }

void Thread::Delete() { Stop(); }

void Thread::PostTaskImpl(absl::AnyInvocable<void() &&> task, const PostTaskTraits& /*traits*/,
                          const webrtc::Location& /*location*/) {
  {
    std::lock_guard lock(m_state->mutex);
    if (m_state->stopping) return;
    m_state->ready.push_back(std::move(task));
  }
  m_state->wake.notify_one();
}

void Thread::PostDelayedTaskImpl(absl::AnyInvocable<void() &&> task, webrtc::TimeDelta delay,
                                 const PostDelayedTaskTraits& /*traits*/, const webrtc::Location& /*location*/) {
  const auto wait = std::chrono::microseconds(delay.us() > 0 ? delay.us() : 0);
  {
    std::lock_guard lock(m_state->mutex);
    if (m_state->stopping) return;
    const auto due = Clock::now() + wait;
    m_state->delayed.emplace(std::make_pair(due, m_state->sequence++), std::move(task));
  }
  m_state->wake.notify_one();
}

bool Thread::postIfRunning(absl::AnyInvocable<void() &&> task, const webrtc::Location& /*location*/) {
  {
    std::lock_guard lock(m_state->mutex);
    if (!m_state->started || m_state->stopping || !m_state->thread.joinable()) return false;
    m_state->ready.push_back(std::move(task));
  }
  m_state->wake.notify_one();
  return true;
}

void Thread::run() {
  if (!m_name.empty()) {
    // Linux allows 15 characters.
    pthread_setname_np(pthread_self(), m_name.substr(0, 15).c_str());
  }
  tCurrentThread = this;
  CurrentTaskQueueSetter current(this);
  std::unique_lock lock(m_state->mutex);
  while (!m_state->stopping) {
    const auto now = Clock::now();
    while (!m_state->delayed.empty() && m_state->delayed.begin()->first.first <= now) {
      m_state->ready.push_back(std::move(m_state->delayed.begin()->second));
      m_state->delayed.erase(m_state->delayed.begin());
    }
    if (m_state->ready.empty()) {
      if (m_state->delayed.empty()) {
        m_state->wake.wait(lock);
      } else {
        m_state->wake.wait_until(lock, m_state->delayed.begin()->first.first);
      }
      continue;
    }
    auto task = std::move(m_state->ready.front());
    m_state->ready.pop_front();
    lock.unlock();
    try {
      std::move(task)();
    } catch (const std::exception& e) {
      RTC_LOG(LS_ERROR) << "Task on thread '" << m_name << "' threw: " << e.what();
    } catch (...) {
      RTC_LOG(LS_ERROR) << "Task on thread '" << m_name << "' threw a non-standard exception";
    }
    // Destroy the task (and what it captured) before taking the lock again.
    { auto done = std::move(task); }
    lock.lock();
  }
  tCurrentThread = nullptr;
}

}  // namespace rtc
