#pragma once

// Call metric events: one-off milestones of a call (start requested, call
// initialised, first snapshot, first remote audio, screen share start and its
// frames, topology changes) that many parts of the call core report to
// vadiz::metrics::Manager as they happen. Plain values, copied freely; any
// thread.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "vadiz/metrics/metric_types.h"

namespace vadiz::metrics {

// The event codes. Reporters pass them as plain numbers; only the meanings
// below are relied on by the measurements.
enum class MetricEvent : std::int32_t {
  SDK_CREATED = 0,             // the call implementation object exists
  CALL_STARTING = 1,           // the application's call starter runs (extra: WarmupStatus)
  CALL_INIT = 2,               // a start, join or incoming entry point initialises the call
  CONVERSATION_CONNECTED = 3,  // the first connection snapshot is applied
  CALL_DIRECTION = 4,          // the call's direction is known (extra: CallDirection)
  PEER_JOINED = 5,             // the conversation first holds two participants
  FIRST_AUDIO_RECEIVED = 6,    // the first remote audio data arrived
  SCREENCAST_STARTED = 7,      // a participant switched screen sharing on (value: participant hash)
  SCREENCAST_FIRST_FRAME = 8,  // first decoded frame of a screen share (extra: ScreencastExtraData)
  SCREENCAST_FRAME = 9,        // any decoded frame of a screen share
  TOPOLOGY_CHANGED = 10,       // a topology is applied from signaling (extra: TopologyExtraData)
};

constexpr std::int32_t toCode(MetricEvent event) {
  return static_cast<std::int32_t>(event);
}

// Kind 0: the size of a screen share's first decoded frame.
struct ScreencastExtraData {
  std::int32_t width = 0;
  std::int32_t height = 0;

  friend bool operator==(const ScreencastExtraData&, const ScreencastExtraData&) = default;
};

// Kind 3: the topology a call switched to, as signaling numbers it
// (0 none yet, 1 direct, 2 server).
struct TopologyExtraData {
  std::uint8_t topology = 0;

  friend bool operator==(const TopologyExtraData&, const TopologyExtraData&) = default;
};

// The alternative's index is the extra-data kind that reporters name.
using ExtraData = std::variant<ScreencastExtraData, WarmupStatus, CallDirection, TopologyExtraData>;

inline constexpr std::int32_t kScreencastExtraDataKind = 0;
inline constexpr std::int32_t kWarmupStatusKind = 1;
inline constexpr std::int32_t kCallDirectionKind = 2;
inline constexpr std::int32_t kTopologyExtraDataKind = 3;

// Builds the extra data of a report that names its kind and packs its payload
// into one number: kind 0 holds the width in the low and the height in the
// high 32 bits, kinds 1 and 2 the enumeration's value, kind 3 the topology.
// An unknown kind or a payload outside its enumeration is reported through
// the assertion path and gives no extra data.
std::optional<ExtraData> makeExtraData(std::int32_t kind, std::uint64_t payload);

struct Event {
  using Clock = std::chrono::steady_clock;

  Clock::time_point time;
  // 0 for call-wide events, the participant's key hash for per-participant
  // ones; the manager groups events by it.
  std::uint64_t value = 0;
  std::int32_t code = 0;
  std::optional<ExtraData> extraData;

  friend bool operator==(const Event&, const Event&) = default;
};

// "code 8 value 42 at 1500ns (1920x1080)": for log lines and test output.
std::string toString(const Event& event);

}  // namespace vadiz::metrics
