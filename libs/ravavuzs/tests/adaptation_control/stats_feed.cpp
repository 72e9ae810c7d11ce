#include "stats_feed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "api/stats/rtcstats_objects.h"

namespace vadiz::adaptation_test {

namespace {

constexpr double kWeight = 0.3;

double averaged(const std::optional<double>& average, double sample) {
  return average ? (1 - kWeight) * *average + kWeight * sample : sample;
}

// The sample that moves `average` to `target`; tiny rounding overshoots are
// pulled back into [low, high], real ones fail the test.
double sampleFor(const std::optional<double>& average, double target, double low, double high, const char* what) {
  double sample = average ? (target - (1 - kWeight) * *average) / kWeight : target;
  if (sample < low - 1e-9 || sample > high + 1e-9) {
    ADD_FAILURE() << what << " average cannot reach " << target << " in one report (sample " << sample << ")";
  }
  return std::clamp(sample, low, high);
}

}  // namespace

void StatsFeed::restart(std::int64_t windowSec) {
  m_windowUs = windowSec * 1'000'000;
  m_previous.reset();
  m_rttAverage.reset();
  m_lossAverage.reset();
  m_lossMeasured = false;
  m_lastLossFraction = 0;
}

double StatsFeed::measuredLoss(double lostFraction) const {
  if (!m_lossMeasured) return 0;  // nothing to difference against
  if (m_previous && (m_next - *m_previous) > webrtc::TimeDelta::Micros(m_windowUs)) {
    return m_lastLossFraction;  // the previous sample has left the window
  }
  return lostFraction;
}

Report StatsFeed::make(std::optional<double> rttMs, std::uint64_t sent, std::int64_t lost, bool video) {
  const webrtc::Timestamp time = m_next;
  m_previous = time;
  m_next = m_next + webrtc::TimeDelta::Seconds(1);
  auto report = webrtc::RTCStatsReport::Create(time);
  if (!video) return report;

  m_sent += sent;
  m_lost += lost;
  auto outbound = std::make_unique<webrtc::RTCOutboundRtpStreamStats>("OT01V1", time);
  outbound->kind = "video";
  outbound->ssrc = 1111;
  outbound->packets_sent = m_sent;
  outbound->bytes_sent = m_sent * 1000;
  outbound->remote_id = "RI01V1";
  report->AddStats(std::move(outbound));

  auto remote = std::make_unique<webrtc::RTCRemoteInboundRtpStreamStats>("RI01V1", time);
  remote->kind = "video";
  remote->ssrc = 1111;
  remote->local_id = "OT01V1";
  remote->packets_lost = static_cast<int32_t>(m_lost);
  if (rttMs) remote->round_trip_time = *rttMs / 1000;
  report->AddStats(std::move(remote));
  return report;
}

Report StatsFeed::raw(std::optional<double> rttMs, double lostFraction) {
  const auto lost = static_cast<std::int64_t>(std::llround(lostFraction * kPacketsPerReport));
  if (rttMs) m_rttAverage = averaged(m_rttAverage, *rttMs);
  const double measured = measuredLoss(lostFraction);
  m_lossAverage = averaged(m_lossAverage, measured);
  m_lastLossFraction = measured;
  m_lossMeasured = true;
  return make(rttMs, kPacketsPerReport, lost, true);
}

Report StatsFeed::averages(double rttMs, double lossPercent) {
  const double rttSample = sampleFor(m_rttAverage, rttMs, 0, 1e9, "rtt");
  const double lossSample = sampleFor(m_lossAverage, lossPercent / 100, 0, 1, "loss");
  if (std::abs(measuredLoss(lossSample) - lossSample) > 1e-9) {
    ADD_FAILURE() << "this report cannot choose its loss (first report, or a gap beyond the window)";
  }
  return raw(rttSample, lossSample);
}

Report StatsFeed::hold() {
  return raw(m_rttAverage ? std::optional<double>(*m_rttAverage) : std::nullopt, m_lossAverage.value_or(0));
}

Report StatsFeed::silence() {
  // The link state starts over; its loss history restarts at zero counters.
  m_rttAverage.reset();
  m_lossAverage = 0.0;
  m_lossMeasured = true;
  m_lastLossFraction = 0;
  m_sent = 0;
  m_lost = 0;
  return make(std::nullopt, 0, 0, false);
}

}  // namespace vadiz::adaptation_test
