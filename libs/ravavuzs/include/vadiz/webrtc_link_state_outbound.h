#pragma once

// Follows the quality of the sending direction of one media kind across the
// successive statistics reports of a peer connection: round-trip time and
// packet loss, each as the newest value, the extremes over a sliding window
// and an exponential moving average (weight 0.3). The video adaptation
// controller owns one for video and reads the averages.
//
// Loss of an interval = packets the remote side reported lost ("remote-inbound-
// rtp" packets_lost) / packets sent ("outbound-rtp" packets_sent), both as
// differences between the last two reports. Round-trip time comes from the
// remote-inbound objects (seconds in the report, milliseconds here).
//
// Not synchronised: its owner calls it from one thread at a time.

#include <cstdint>
#include <deque>
#include <optional>

#include "api/scoped_refptr.h"
#include "api/stats/rtc_stats_report.h"
#include "std_utils/stats/exp_moving_average_tracker.h"
#include "vadiz/windowed_min_max_tracker.h"

namespace webrtc {
class RTCStats;
}  // namespace webrtc

namespace vadiz {

// Which statistics objects a link state reads: those whose `kind` is this
// kind's text ("video", "audio").
enum class LinkMediaKind : std::int32_t { VIDEO = 0, AUDIO = 1 };

// "video", "audio", or "none" for any other value.
const char* toString(LinkMediaKind kind);

// Round-trip time summary, milliseconds.
struct LinkRttStats {
  std::optional<double> cur;
  std::optional<double> min;
  std::optional<double> max;
  std::optional<double> avg;
};

// Packet loss summary, fraction 0 to 1.
struct LinkPacketLossStats {
  std::optional<float> cur;
  std::optional<float> min;
  std::optional<float> max;
  std::optional<float> avg;
};

class WebRTCLinkStateOutbound {
public:
  WebRTCLinkStateOutbound(std::uint64_t windowSec, LinkMediaKind kind);

  // Once per delivered report, in delivery order. A report without an active
  // stream of this kind clears the history.
  void update(const rtc::scoped_refptr<const webrtc::RTCStatsReport>& report);

  void fillStats(LinkRttStats& stats) const;
  // `cur` is always present: 0 before the first measured interval.
  void fillStats(LinkPacketLossStats& stats) const;

  LinkMediaKind kind() const { return m_kind; }

private:
  // What one report contributes, collected afresh for each report.
  struct Accumulator {
    double rttSum = 0;  // seconds
    std::uint64_t rttCount = 0;
    std::int64_t rttTimestamp = 0;
    std::uint64_t packets = 0;
    std::int64_t lost = 0;
    std::optional<std::int64_t> latestTimestamp;
  };

  struct LossSample {
    std::uint64_t packets;
    std::int64_t lost;
    std::int64_t timestamp;
  };

  // True when the object belongs to the sending direction and counts as an
  // active stream.
  bool accumulate(const webrtc::RTCStats& stats, Accumulator& acc) const;
  void reset();
  void addLoss(std::uint64_t packets, std::int64_t lost, std::int64_t timestamp);

  std::int64_t m_windowUs;

  std_utils::ExpMovingAverageTracker<double> m_rttAverage{0.3};
  WindowedMinMaxTracker<double> m_rttExtremes;
  std::optional<double> m_rttLast;
  std::optional<std::int64_t> m_rttLastTimestamp;

  std::deque<LossSample> m_lossQueue;
  std_utils::ExpMovingAverageTracker<float> m_lossAverage{0.3F};
  WindowedMinMaxTracker<float> m_lossExtremes;
  float m_lossLast = 0;
  std::optional<std::int64_t> m_lossLastTimestamp;

  LinkMediaKind m_kind;
};

}  // namespace vadiz
