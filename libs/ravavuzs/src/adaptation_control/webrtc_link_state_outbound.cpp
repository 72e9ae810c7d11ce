#include "vadiz/webrtc_link_state_outbound.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "api/stats/rtcstats_objects.h"

namespace vadiz {

namespace {

std::int64_t windowToMicros(std::uint64_t windowSec) {
  constexpr std::uint64_t kMaxSec = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) / 1'000'000;
  return windowSec > kMaxSec ? std::numeric_limits<std::int64_t>::max()
                             : static_cast<std::int64_t>(windowSec * 1'000'000);
}

// The kind text of an object this link state can read; empty for other types
// and for objects without a kind.
const std::string* kindOf(const webrtc::RTCStats& stats) {
  const webrtc::RTCRtpStreamStats* rtp = stats.as<webrtc::RTCOutboundRtpStreamStats>();
  if (!rtp) rtp = stats.as<webrtc::RTCRemoteInboundRtpStreamStats>();
  return rtp && rtp->kind.is_defined() ? &*rtp->kind : nullptr;
}

void raise(std::optional<std::int64_t>& latest, std::int64_t timestamp) {
  if (!latest || *latest < timestamp) latest = timestamp;
}

}  // namespace

const char* toString(LinkMediaKind kind) {
  switch (kind) {
    case LinkMediaKind::VIDEO:
      return "video";
    case LinkMediaKind::AUDIO:
      return "audio";
  }
  return "none";
}

WebRTCLinkStateOutbound::WebRTCLinkStateOutbound(std::uint64_t windowSec, LinkMediaKind kind)
    : m_windowUs(windowToMicros(windowSec)), m_rttExtremes(m_windowUs), m_lossExtremes(m_windowUs), m_kind(kind) {}

bool WebRTCLinkStateOutbound::accumulate(const webrtc::RTCStats& stats, Accumulator& acc) const {
  const std::int64_t timestamp = stats.timestamp().us();
  if (const auto* outbound = stats.as<webrtc::RTCOutboundRtpStreamStats>()) {
    acc.packets += outbound->packets_sent.ValueOrDefault(0);
    raise(acc.latestTimestamp, timestamp);
    return true;
  }
  if (const auto* remote = stats.as<webrtc::RTCRemoteInboundRtpStreamStats>()) {
    // A non-finite time would poison the ordered extremes; such a value is
    // treated as not measured.
    if (remote->round_trip_time.is_defined() && std::isfinite(*remote->round_trip_time)) {
      acc.rttSum += *remote->round_trip_time;
      ++acc.rttCount;
      acc.rttTimestamp = std::max(acc.rttTimestamp, timestamp);
    }
    acc.lost += remote->packets_lost.ValueOrDefault(0);
    raise(acc.latestTimestamp, timestamp);
    return true;
  }
  return false;
}

void WebRTCLinkStateOutbound::update(const rtc::scoped_refptr<const webrtc::RTCStatsReport>& report) {
  if (!report) return;
  Accumulator acc;
  bool active = false;
  const char* const kindText = toString(m_kind);
  for (const webrtc::RTCStats& stats : *report) {
    const std::string* kind = kindOf(stats);
    if (kind && *kind == kindText) active = accumulate(stats, acc) || active;
  }

  if (!active) {
    spdlog::debug("Resetting statistics collector for {} stream because no active streams found", kindText);
    reset();
  }

  if (acc.rttCount > 0 && (!m_rttLastTimestamp || *m_rttLastTimestamp < acc.rttTimestamp)) {
    const double sample = acc.rttSum / static_cast<double>(acc.rttCount) * 1'000;
    m_rttAverage.add(sample);
    m_rttExtremes.add(acc.rttTimestamp, sample);
    m_rttLast = sample;
    m_rttLastTimestamp = acc.rttTimestamp;
  }

  // Also after a reset: the loss history restarts from this report.
  addLoss(acc.packets, acc.lost, acc.latestTimestamp.value_or(report->timestamp().us()));
}

void WebRTCLinkStateOutbound::addLoss(std::uint64_t packets, std::int64_t lost, std::int64_t timestamp) {
  if (!m_lossQueue.empty() && m_lossQueue.back().timestamp >= timestamp) return;
  m_lossQueue.push_back({packets, lost, timestamp});
  while (m_lossQueue.size() > 1 &&
         WindowedMinMaxTracker<float>::span(m_lossQueue.front().timestamp, m_lossQueue.back().timestamp) > m_windowUs) {
    m_lossQueue.pop_front();
  }
  if (m_lossQueue.size() >= 2) {
    const LossSample& previous = m_lossQueue[m_lossQueue.size() - 2];
    const LossSample& last = m_lossQueue.back();
    if (previous.timestamp < last.timestamp) {
      // Counters that went back (a restarted stream) measure nothing.
      float fraction = 0;
      if (last.packets > previous.packets) {
        const auto sent = static_cast<float>(last.packets - previous.packets);
        const auto missing = static_cast<float>(static_cast<double>(last.lost) - static_cast<double>(previous.lost));
        fraction = std::clamp(missing / sent, 0.0F, 1.0F);
      }
      m_lossLast = fraction;
    }
  }
  m_lossExtremes.add(timestamp, m_lossLast);
  m_lossAverage.add(m_lossLast);
  m_lossLastTimestamp = timestamp;
}

void WebRTCLinkStateOutbound::reset() {
  m_rttAverage.reset();
  m_rttExtremes.clear();
  m_rttLast.reset();
  m_rttLastTimestamp.reset();

  m_lossQueue.clear();
  m_lossAverage.reset();
  m_lossExtremes.clear();
  m_lossLast = 0;
  m_lossLastTimestamp.reset();
}

void WebRTCLinkStateOutbound::fillStats(LinkRttStats& stats) const {
  stats.cur = m_rttLast;
  stats.min = m_rttExtremes.minimum();
  stats.max = m_rttExtremes.maximum();
  stats.avg = m_rttAverage.average();
}

void WebRTCLinkStateOutbound::fillStats(LinkPacketLossStats& stats) const {
  stats.cur = m_lossLast;
  stats.min = m_lossExtremes.minimum();
  stats.max = m_lossExtremes.maximum();
  stats.avg = m_lossAverage.average();
}

}  // namespace vadiz
