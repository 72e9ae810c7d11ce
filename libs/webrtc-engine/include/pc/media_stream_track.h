#pragma once

// What every track has: an id, the enabled switch and the live/ended state,
// each change told to the track's observers. T is AudioTrackInterface or
// VideoTrackInterface; the track classes derive from this. Reference counted
// through the track; the switch is flipped on the signaling thread, the
// getters work on any thread.

#include <atomic>
#include <string>

#include "api/media_stream_interface.h"
#include "api/notifier.h"

namespace webrtc {

template <class T>
class MediaStreamTrack : public Notifier<T> {
public:
  using TrackState = MediaStreamTrackInterface::TrackState;

  std::string id() const override { return m_id; }
  bool enabled() const override { return m_enabled.load(); }
  bool set_enabled(bool enable) override {
    const bool changed = m_enabled.exchange(enable) != enable;
    if (changed) Notifier<T>::FireOnChanged();
    return changed;
  }
  TrackState state() const override { return m_state.load(); }

protected:
  explicit MediaStreamTrack(const std::string& id) : m_id(id) {}
  ~MediaStreamTrack() override = default;

  // True (and observers told) when the state changed.
  bool set_state(TrackState state) {
    const bool changed = m_state.exchange(state) != state;
    if (changed) Notifier<T>::FireOnChanged();
    return changed;
  }

private:
  const std::string m_id;
  std::atomic<bool> m_enabled{true};
  std::atomic<TrackState> m_state{MediaStreamTrackInterface::kLive};
};

}  // namespace webrtc
