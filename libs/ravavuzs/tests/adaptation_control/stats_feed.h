#pragma once

// Builds the outbound statistics reports of one video sender, one report per
// call, with cumulative counters as a real peer connection reports them.
// averages() picks the interval's samples so that the link state's moving
// averages (weight 0.3) land on the wanted round-trip time and loss, which
// lets a test speak in the values the controller classifies.

#include <cstdint>
#include <optional>

#include "api/scoped_refptr.h"
#include "api/stats/rtc_stats_report.h"
#include "api/units/timestamp.h"

namespace vadiz::adaptation_test {

using Report = rtc::scoped_refptr<const webrtc::RTCStatsReport>;

class StatsFeed {
public:
  static constexpr std::uint64_t kPacketsPerReport = 100'000;

  // `windowSec`: the link state's window (the controller's switch-on delay).
  explicit StatsFeed(std::int64_t windowSec = 5, webrtc::Timestamp start = webrtc::Timestamp::Seconds(1))
      : m_windowUs(windowSec * 1'000'000), m_next(start) {}

  // The link state was replaced (the controller was configured again).
  void restart(std::int64_t windowSec);

  // The next report's time; reports are 1 s apart unless moved.
  void at(webrtc::Timestamp time) { m_next = time; }
  webrtc::Timestamp next() const { return m_next; }

  // One interval: an rtt sample (none: the remote object has no
  // round_trip_time) and the fraction of this interval's packets lost.
  Report raw(std::optional<double> rttMs, double lostFraction);

  // A report after which the averages are rttMs and lossPercent. Fails the
  // test when a single report cannot get there: an average falls by at most
  // 30% per report, the first report measures no loss, and a report more
  // than a window after the previous one repeats the previous loss fraction.
  Report averages(double rttMs, double lossPercent);

  // A report that keeps both averages where they are.
  Report hold();

  // A report without any video object: the link state forgets its history.
  Report silence();

  double rttAverage() const { return m_rttAverage.value_or(0); }
  double lossAverage() const { return m_lossAverage.value_or(0); }

private:
  Report make(std::optional<double> rttMs, std::uint64_t sent, std::int64_t lost, bool video);

  // The loss fraction the next report will measure, given this interval's.
  double measuredLoss(double lostFraction) const;

  std::int64_t m_windowUs;
  webrtc::Timestamp m_next;
  std::optional<webrtc::Timestamp> m_previous;
  std::uint64_t m_sent = 0;
  std::int64_t m_lost = 0;
  // What the link state's averages hold after the reports so far.
  std::optional<double> m_rttAverage;
  std::optional<double> m_lossAverage;
  bool m_lossMeasured = false;  // a previous sample exists to difference against
  double m_lastLossFraction = 0;
};

}  // namespace vadiz::adaptation_test
