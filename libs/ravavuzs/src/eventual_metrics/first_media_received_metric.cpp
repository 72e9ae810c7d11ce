#include "vadiz/eventual_metrics/first_media_received_metric.h"

#include <spdlog/spdlog.h>

#include <array>
#include <optional>
#include <span>

#include "vadiz/common/assert.h"
#include "vadiz/eventual_metrics/metrics_types_convert.h"

namespace vadiz {

namespace {

using metrics::CallDirection;
using metrics::FirstMediaType;
using metrics::MetricEvent;
using metrics::toCode;

constexpr std::array<std::int32_t, 2> kDirectionToAudio{toCode(MetricEvent::CALL_DIRECTION),
                                                        toCode(MetricEvent::FIRST_AUDIO_RECEIVED)};
constexpr std::array<std::int32_t, 2> kPeerToAudio{toCode(MetricEvent::PEER_JOINED),
                                                   toCode(MetricEvent::FIRST_AUDIO_RECEIVED)};
constexpr std::array<std::int32_t, 2> kConnectedToAudio{toCode(MetricEvent::CONVERSATION_CONNECTED),
                                                        toCode(MetricEvent::FIRST_AUDIO_RECEIVED)};
constexpr std::array<std::int32_t, 3> kConnectedPeerToAudio{toCode(MetricEvent::CONVERSATION_CONNECTED),
                                                            toCode(MetricEvent::PEER_JOINED),
                                                            toCode(MetricEvent::FIRST_AUDIO_RECEIVED)};

signaling::Topology extractTopology(const metrics::Event& evt) {
  if (!VADIZ_ASSERT_MSG(evt.extraData.has_value(), "TOPOLOGY_CHANGED event must have its actual value")) {
    return signaling::Topology::UNKNOWN;
  }
  if (const auto* topology = std::get_if<metrics::TopologyExtraData>(&*evt.extraData)) {
    return fromMetricsTopology(*topology);
  }
  VADIZ_ASSERT_MSG(false, "wrong type of extra data specified, expected TopologyExtraData");
  return signaling::Topology::UNKNOWN;
}

// The result of one pattern: the duration of its (only) match and the call
// direction its first event carries.
class Measurement {
public:
  struct Result {
    std::int32_t durationMs = 0;
    std::optional<CallDirection> direction;
  };

  void append(const metrics::EventSequence& match) {
    if (!VADIZ_ASSERT_MSG(!m_result.has_value(), "First media received report must be only one per call")) return;
    Result result{metrics::sequenceDurationMs(match), std::nullopt};
    const auto& first = match.front();
    if (first.extraData) {
      if (const auto* direction = std::get_if<CallDirection>(&*first.extraData)) {
        result.direction = *direction;
      } else {
        VADIZ_ASSERT_MSG(false, "wrong type of extra data specified, expected CallType or CallDirection");
      }
    }
    m_result = result;
  }

  const std::optional<Result>& result() const { return m_result; }

private:
  std::optional<Result> m_result;
};

std::optional<Measurement::Result> measure(const metrics::EventGroups& events, std::span<const std::int32_t> pattern) {
  Measurement measurement;
  for (const auto& match : metrics::findEventSequences(events, pattern)) measurement.append(match);
  return measurement.result();
}

FirstMediaType getP2PCallTypeFromDirection(std::optional<CallDirection> direction) {
  switch (direction.value_or(CallDirection::outgoing)) {
    case CallDirection::outgoing:
      return FirstMediaType::direct_outgoing;
    case CallDirection::incoming:
      return FirstMediaType::direct_incoming;
    case CallDirection::join:
      return FirstMediaType::direct_join;
  }
  VADIZ_UNREACHABLE();
}

struct Choice {
  std::optional<Measurement::Result> measurement;
  FirstMediaType type = FirstMediaType::direct_outgoing;
};

}  // namespace

FirstMediaReceivedMetric::FirstMediaReceivedMetric(std::weak_ptr<SdkMetrics> receiver)
    : m_receiver(std::move(receiver)) {}

void FirstMediaReceivedMetric::consume(const metrics::Event& evt) {
  if (m_reported) return;
  switch (static_cast<MetricEvent>(evt.code)) {
    case MetricEvent::CONVERSATION_CONNECTED:
    case MetricEvent::PEER_JOINED:
      break;
    case MetricEvent::CALL_DIRECTION:
      m_topologyAtStart = m_topology;
      break;
    case MetricEvent::FIRST_AUDIO_RECEIVED:
      m_firstMediaReceived = true;
      break;
    case MetricEvent::TOPOLOGY_CHANGED:
      m_topology = extractTopology(evt);
      break;
    default:
      return;
  }
  m_events[evt.value].push_back(evt);
}

void FirstMediaReceivedMetric::report() {
  if (!m_firstMediaReceived || m_reported || m_topology == signaling::Topology::UNKNOWN) return;

  const auto receiver = m_receiver.lock();
  if (!receiver) {
    spdlog::warn("First media received metric: skipped due to internal error");
    m_reported = true;
    m_events.clear();
    return;
  }

  const auto fromDirection = measure(m_events, kDirectionToAudio);
  Choice choice;
  if (m_topology == signaling::Topology::DIRECT) {
    if (fromDirection) {
      choice = {fromDirection, getP2PCallTypeFromDirection(fromDirection->direction)};
    } else {
      choice = {measure(m_events, kPeerToAudio), FirstMediaType::direct_join};
    }
  } else if (fromDirection && m_topologyAtStart == signaling::Topology::DIRECT) {
    choice = {fromDirection, FirstMediaType::server_change_topology};
  } else if (fromDirection && fromDirection->direction == CallDirection::join) {
    auto fromConnected = measure(m_events, kConnectedToAudio);
    if (!fromConnected) fromConnected = measure(m_events, kConnectedPeerToAudio);
    choice = {fromConnected, FirstMediaType::server_join_server};
  } else if (fromDirection) {
    choice = {fromDirection, FirstMediaType::server_incoming};
  } else {
    choice = {measure(m_events, kConnectedPeerToAudio), FirstMediaType::server_join_server};
  }

  // Without its pattern the measurement waits for a later pass.
  if (!choice.measurement) return;
  receiver->onFirstMediaReceived(choice.measurement->durationMs, m_topology, choice.type);
  m_reported = true;
  m_events.clear();
}

}  // namespace vadiz
