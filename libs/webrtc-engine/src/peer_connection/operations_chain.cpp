#include "peer_connection/operations_chain.h"

#include <utility>

namespace webrtc {

void OperationsChain::Add(Start start, Abort abort) {
  m_queue.push_back(Entry{std::move(start), std::move(abort)});
  runNext();
}

void OperationsChain::Finish(uint64_t id) {
  if (!IsRunning(id)) return;
  m_running.reset();
  m_runningAbort = nullptr;
  runNext();
}

void OperationsChain::AbortAll(const RTCError& error) {
  std::deque<Entry> queue = std::exchange(m_queue, {});
  if (m_running) {
    m_running.reset();
    Abort abort = std::exchange(m_runningAbort, nullptr);
    if (abort) std::move(abort)(error);
  }
  for (Entry& entry : queue) {
    if (entry.abort) std::move(entry.abort)(error);
  }
}

void OperationsChain::runNext() {
  // A step that finishes while it starts comes back here; the outer loop
  // goes on with the next one instead of recursing.
  if (m_starting) return;
  m_starting = true;
  while (!m_running && !m_queue.empty()) {
    Entry entry = std::move(m_queue.front());
    m_queue.pop_front();
    const uint64_t id = m_nextId++;
    m_running = id;
    m_runningAbort = std::move(entry.abort);
    std::move(entry.start)(id);
  }
  m_starting = false;
}

}  // namespace webrtc
