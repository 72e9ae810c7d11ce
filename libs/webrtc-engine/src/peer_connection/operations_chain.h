#pragma once

// Runs a peer connection's asynchronous steps (create offer/answer, set
// descriptions, add candidates) one after another, so that each step checks
// and changes the state the previous one left, as JSEP requires. A step
// starts when the previous one finished; Close aborts the running step and
// every queued one. Owned by the peer connection; signaling thread only.

#include <cstdint>
#include <deque>
#include <optional>

#include "absl/functional/any_invocable.h"
#include "api/rtc_error.h"

namespace webrtc {

class OperationsChain {
public:
  // Begins the step; it ends it later with Finish(id).
  using Start = absl::AnyInvocable<void(uint64_t id) &&>;
  // Tells the step's caller that it will not happen.
  using Abort = absl::AnyInvocable<void(const RTCError& error) &&>;

  OperationsChain() = default;
  OperationsChain(const OperationsChain&) = delete;
  OperationsChain& operator=(const OperationsChain&) = delete;

  // Starts the step now when nothing runs, else after the queued ones.
  void Add(Start start, Abort abort);
  // Whether `id` is the running step (a late reply for an aborted step is
  // not).
  bool IsRunning(uint64_t id) const { return m_running && *m_running == id; }
  // Ends the running step `id` and starts the next; ignored for another id.
  void Finish(uint64_t id);
  // Aborts the running step and everything queued.
  void AbortAll(const RTCError& error);
  bool idle() const { return !m_running && m_queue.empty(); }

private:
  struct Entry {
    Start start;
    Abort abort;
  };

  void runNext();

  std::deque<Entry> m_queue;
  std::optional<uint64_t> m_running;
  Abort m_runningAbort;
  uint64_t m_nextId = 1;
  bool m_starting = false;
};

}  // namespace webrtc
