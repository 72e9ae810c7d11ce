#pragma once

// Notifier<T> implements the observer list of an interface T that derives
// from NotifierInterface (sources, tracks, streams); the implementation calls
// FireOnChanged when its state changes. Owned as part of the object it
// serves; any thread.
//
// Observers are called in registration order with the notifier's lock held,
// so once UnregisterObserver returns on another thread the observer is not
// being called and will not be. From inside OnChanged an observer may
// unregister itself or any other observer (that one is then skipped) and may
// register new ones (they hear the next change, not this one). An observer
// must not take, in OnChanged, a lock that a thread calling
// Register/UnregisterObserver holds.

#include <algorithm>
#include <mutex>
#include <vector>

#include "api/media_stream_interface.h"

namespace webrtc {

template <class T>
class Notifier : public T {
public:
  Notifier() = default;
  Notifier(const Notifier&) = delete;
  Notifier& operator=(const Notifier&) = delete;

  // Registering the same observer twice keeps one entry.
  void RegisterObserver(ObserverInterface* observer) override {
    if (observer == nullptr) return;
    std::lock_guard lock(m_mutex);
    if (std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end()) {
      m_observers.push_back(observer);
    }
  }

  void UnregisterObserver(ObserverInterface* observer) override {
    std::lock_guard lock(m_mutex);
    std::erase(m_observers, observer);
  }

protected:
  ~Notifier() override = default;

  void FireOnChanged() {
    std::lock_guard lock(m_mutex);
    // The list may change under our feet (same thread, through the
    // recursive lock); walk a copy and skip whoever left meanwhile.
    const std::vector<ObserverInterface*> snapshot = m_observers;
    for (ObserverInterface* observer : snapshot) {
      if (std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end()) continue;
      observer->OnChanged();
    }
  }

  bool has_observers() const {
    std::lock_guard lock(m_mutex);
    return !m_observers.empty();
  }

private:
  mutable std::recursive_mutex m_mutex;
  std::vector<ObserverInterface*> m_observers;
};

}  // namespace webrtc
