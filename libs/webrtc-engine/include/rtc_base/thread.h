#pragma once

// One of the media stack's own threads (network, worker, signaling): a task
// queue with a thread of its own. Tasks run one at a time in posting order,
// delayed tasks when due. Owned by whoever created it; any thread may post;
// BlockingCall runs a function on the thread and waits for its result.
//
// Stop (or destruction) lets a running task finish, drops the rest and
// joins; it must not be called from the thread itself. A blocking call to a
// thread that is not running fails with std::runtime_error instead of
// waiting forever.

#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include "absl/functional/any_invocable.h"
#include "absl/strings/string_view.h"
#include "api/location.h"
#include "api/task_queue/task_queue_base.h"
#include "api/units/time_delta.h"
#include "rtc_base/socket_server.h"

namespace rtc {

class Thread : public webrtc::TaskQueueBase {
public:
  Thread();
  // The thread keeps its socket server; null stands for a NullSocketServer.
  explicit Thread(std::unique_ptr<SocketServer> socket_server);
  ~Thread() override;
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  static std::unique_ptr<Thread> Create();
  // Network I/O happens in the ICE agent's own threads here; the network
  // thread is an ordinary one.
  static std::unique_ptr<Thread> CreateWithSocketServer();
  // The Thread whose task is running on the calling thread, or nullptr.
  static Thread* Current();

  // Before Start(); the system thread name is cut to what the OS allows.
  bool SetName(absl::string_view name, const void* obj);
  const std::string& name() const { return m_name; }
  SocketServer* socketserver() const { return m_socketServer.get(); }

  bool Start();
  void Stop();
  bool IsRunning() const;
  bool IsCurrent() const;

  void Delete() override;

  template <class Functor>
  auto BlockingCall(Functor&& functor, const webrtc::Location& location = webrtc::Location::Current())
      -> std::invoke_result_t<Functor&> {
    using Result = std::invoke_result_t<Functor&>;
    if (IsCurrent()) return functor();
    std::promise<Result> promise;
    std::future<Result> future = promise.get_future();
    auto task = [&functor, promise = std::move(promise)]() mutable {
      try {
        if constexpr (std::is_void_v<Result>) {
          functor();
          promise.set_value();
        } else {
          promise.set_value(functor());
        }
      } catch (...) {
        promise.set_exception(std::current_exception());
      }
    };
    if (!postIfRunning(std::move(task), location)) {
      throw std::runtime_error("blocking call to thread '" + m_name + "' that is not running");
    }
    try {
      return future.get();
    } catch (const std::future_error&) {
      // The thread stopped before it got to the call.
      throw std::runtime_error("thread '" + m_name + "' stopped before running a blocking call");
    }
  }

protected:
  void PostTaskImpl(absl::AnyInvocable<void() &&> task, const PostTaskTraits& traits,
                    const webrtc::Location& location) override;
  void PostDelayedTaskImpl(absl::AnyInvocable<void() &&> task, webrtc::TimeDelta delay,
                           const PostDelayedTaskTraits& traits, const webrtc::Location& location) override;

private:
  struct State;

  bool postIfRunning(absl::AnyInvocable<void() &&> task, const webrtc::Location& location);
  void run();

  std::string m_name;
  std::unique_ptr<SocketServer> m_socketServer;
  std::unique_ptr<State> m_state;
};

}  // namespace rtc
