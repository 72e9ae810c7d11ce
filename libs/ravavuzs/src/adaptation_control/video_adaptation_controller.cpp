// cereal before anything that may pull in RapidJSON.
#include <cereal/archives/json.hpp>

#include "vadiz/adaptation/video_adaptation_controller.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <string>
#include <utility>

#include "vadiz/common/assert.h"
#include "vadiz/meta/compact_json.h"
#include "vadiz/meta/enum_text.h"

namespace vadiz::adaptation {

namespace {

using Guard = std::lock_guard<metrics::SpinLock>;

// Nearest integer, halves away from zero; NaN counts as 0 and values beyond
// the range stick to its ends, so a bogus statistics value cannot reach an
// undefined conversion.
std::int64_t roundToInteger(double value) {
  if (std::isnan(value)) return 0;
  constexpr double kLimit = 9.2e18;
  if (value >= kLimit) return std::numeric_limits<std::int64_t>::max();
  if (value <= -kLimit) return std::numeric_limits<std::int64_t>::min();
  return std::llround(value);
}

std::int32_t saturateToInt32(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

std::string_view toText(VideoScalabilityMode mode) { return meta::enumToText(mode); }

}  // namespace

VideoAdaptationController::VideoAdaptationController(std::unique_ptr<VideoAdaptationCallbackInterface> callback)
    : m_callback(std::move(callback)) {
  VADIZ_ASSERT(m_callback.get() != nullptr);
}

VideoAdaptationController::~VideoAdaptationController() = default;

void VideoAdaptationController::configure(const VideoAdaptationConfig& config) {
  VideoAdaptationConfig stored = config;
  if (!stored.adaptation_switch_on_delay_sec) stored.adaptation_switch_on_delay_sec = kDefaultSwitchOnDelaySec;
  if (!stored.adaptation_switch_off_delay_sec) stored.adaptation_switch_off_delay_sec = kDefaultSwitchOffDelaySec;

  // A negative window from the server means "no window", not a huge one.
  const auto windowSec = static_cast<std::uint64_t>(std::max(*stored.adaptation_switch_on_delay_sec, 0));
  auto linkState = std::make_unique<WebRTCLinkStateOutbound>(windowSec, LinkMediaKind::VIDEO);
  {
    Guard guard(m_lock);
    m_config = stored;
    std::swap(m_linkState, linkState);
    m_currentEncoder.reset();
  }
  // The previous tracker (now in linkState) is destroyed outside the lock.
  spdlog::info("Video adaptation controller config: {}", meta::toCompactJson(stored));
}

void VideoAdaptationController::setEnabled(bool enabled) {
  m_enabled = enabled;
  spdlog::info("Video adaptation controller has been {}", enabled ? "enabled" : "disabled");
}

bool VideoAdaptationController::isConfigured() const {
  Guard guard(m_lock);
  if (!m_linkState) return false;
  return !m_config.enable_switch_to_vpx.value_or(true) || m_badNetworkEncoder.has_value();
}

std::int32_t VideoAdaptationController::worstNetFrameWidth() const {
  Guard guard(m_lock);
  return m_config.worst_net_frame_width.value_or(kDefaultWorstNetFrameWidth);
}

std::int32_t VideoAdaptationController::badNetFrameWidth() const {
  Guard guard(m_lock);
  return m_config.bad_net_frame_width.value_or(kDefaultBadNetFrameWidth);
}

VideoLimits VideoAdaptationController::limitsForWidth(std::int32_t width) {
  // 64-bit arithmetic: a configured width near the int32 limit must not
  // overflow; the result saturates instead.
  const auto height = static_cast<std::int64_t>(static_cast<double>(width) * 0.5625);
  const std::int64_t bitrate = (static_cast<std::int64_t>(width) * height / 256) * 533;
  return VideoLimits{saturateToInt32(bitrate), width};
}

void VideoAdaptationController::onOutboundStats(const rtc::scoped_refptr<const webrtc::RTCStatsReport>& report) {
  if (!m_enabled || !report) return;
  if (!isConfigured()) {
    spdlog::warn("Video adaptation controller has not been configured.");
    return;
  }
  if (m_currentEncoderChanged.exchange(false)) applyScalabilityMode();

  m_linkState->update(report);
  const NetworkQuality previous = m_networkQuality.load();

  LinkRttStats rttStats;
  LinkPacketLossStats lossStats;
  m_linkState->fillStats(rttStats);
  m_linkState->fillStats(lossStats);
  const std::int64_t rtt = rttStats.avg ? roundToInteger(*rttStats.avg) : 0;
  const std::int64_t loss = lossStats.avg ? roundToInteger(static_cast<double>(*lossStats.avg) * 100) : 0;
  spdlog::info("Video adaptation controller has got outbound stats: rtt={}ms, loss={}%", rtt, loss);

  NetworkThresholds bad;
  NetworkThresholds good;
  std::int32_t switchOffDelaySec = kDefaultSwitchOffDelaySec;
  {
    Guard guard(m_lock);
    bad = m_config.bad_network;
    good = m_config.good_network;
    switchOffDelaySec = m_config.adaptation_switch_off_delay_sec.value_or(kDefaultSwitchOffDelaySec);
  }

  NetworkQuality next = previous;
  if (loss >= bad.lossPercent || rtt >= bad.rttMsec) {
    m_lastBadTime = report->timestamp().us();
    next = rtt < bad.rttMsec ? NetworkQuality::BAD : NetworkQuality::WORST;
  } else if (loss > good.lossPercent || rtt > good.rttMsec) {
    next = NetworkQuality::INTERMEDIATE;
  } else {
    if (previous == NetworkQuality::GOOD) return;
    // Timestamp arithmetic keeps infinities and saturates, so a report at an
    // infinite time counts as long after the last bad one.
    const std::int64_t sinceBadSec = (report->timestamp() - webrtc::Timestamp::Micros(m_lastBadTime)).seconds();
    if (sinceBadSec > switchOffDelaySec) next = NetworkQuality::GOOD;
  }
  if (next == previous) return;

  spdlog::info("Video adaptation controller is going to change network quality to: {}", toString(next));
  m_networkQuality.store(next);

  switch (next) {
    case NetworkQuality::GOOD:
      selectEncoder(false);
      if (m_callback) m_callback->resetVideoSettings();
      break;
    case NetworkQuality::BAD:
      selectEncoder(true);
      if (m_callback) m_callback->setVideoLimits(limitsForWidth(badNetFrameWidth()));
      break;
    case NetworkQuality::WORST:
      selectEncoder(true);
      if (m_callback) m_callback->setVideoLimits(limitsForWidth(worstNetFrameWidth()));
      break;
    case NetworkQuality::INTERMEDIATE:
      break;
  }
}

void VideoAdaptationController::selectEncoder(bool badNetwork) {
  Guard guard(m_lock);
  const std::optional<webrtc::SdpVideoFormat>& target = badNetwork ? m_badNetworkEncoder : m_defaultEncoder;
  m_pendingEncoder.reset();
  if (!m_config.enable_switch_to_vpx.value_or(false)) return;
  if (m_currentEncoder && (!target || *m_currentEncoder == *target)) return;
  m_pendingEncoder = target;
  m_pendingScalabilityMode.reset();
  if (badNetwork && m_config.scalability_mode) m_pendingScalabilityMode = *m_config.scalability_mode;
}

void VideoAdaptationController::applyScalabilityMode() {
  VideoScalabilityMode mode = VideoScalabilityMode::UNKNOWN;
  {
    Guard guard(m_lock);
    if (m_currentEncoder && m_badNetworkEncoder && m_currentEncoder->IsSameCodec(*m_badNetworkEncoder)) {
      if (!m_pendingScalabilityMode) return;
      mode = *m_pendingScalabilityMode;
      m_pendingScalabilityMode.reset();
    }
  }
  spdlog::info("Video adaptation controller is applying encoder scalability mode: {}", toText(mode));
  if (m_callback) m_callback->setScalabilityMode(mode);
}

void VideoAdaptationController::chooseBadNetworkEncoder(const std::vector<webrtc::SdpVideoFormat>& supportedFormats) {
  const auto named = [&](const char* name) {
    return std::find_if(supportedFormats.begin(), supportedFormats.end(),
                        [name](const webrtc::SdpVideoFormat& format) { return format.name == name; });
  };
  auto chosen = named("VP8");
  if (chosen == supportedFormats.end()) chosen = named("VP9");

  std::optional<VideoScalabilityMode> wantedMode;
  {
    Guard guard(m_lock);
    if (chosen == supportedFormats.end()) {
      m_badNetworkEncoder.reset();
    } else {
      m_badNetworkEncoder = *chosen;
    }
    wantedMode = m_config.scalability_mode;
  }
  if (chosen == supportedFormats.end()) {
    spdlog::error("Video adaptation controller has no VP8/VP9 encoder for bad network mode");
    return;
  }
  spdlog::info("Video adaptation controller will use {} for bad network mode", chosen->ToString());
  if (wantedMode) {
    const std::string_view wanted = toText(*wantedMode);
    const bool supported = std::any_of(chosen->scalability_modes.begin(), chosen->scalability_modes.end(),
                                       [wanted](webrtc::ScalabilityMode mode) {
                                         return webrtc::ScalabilityModeToString(mode) == wanted;
                                       });
    if (!supported) {
      spdlog::warn("Video adaptation controller: encoder {} does not support scalability mode {}", chosen->name,
                   wanted);
    }
  }
}

std::optional<webrtc::SdpVideoFormat> VideoAdaptationController::provideEncoder() {
  std::optional<webrtc::SdpVideoFormat> result;
  {
    Guard guard(m_lock);
    if (!m_pendingEncoder) return std::nullopt;
    result = std::move(m_pendingEncoder);
    m_pendingEncoder.reset();
  }
  spdlog::info("Video adaptation controller provides {} encoder to WebRTC", result->name);
  return result;
}

void VideoAdaptationController::updateCurrentEncoder(const webrtc::SdpVideoFormat& format) {
  bool defaultRecorded = false;
  bool currentChanged = false;
  {
    Guard guard(m_lock);
    // The first H.264 encoder WebRTC runs is what GOOD switches back to.
    if (!m_defaultEncoder && format.name == "H264") {
      m_defaultEncoder = format;
      defaultRecorded = true;
    }
    // Only a change of codec counts; new parameters of the same one do not.
    if (!m_currentEncoder || m_currentEncoder->name != format.name) {
      m_currentEncoder = format;
      m_currentEncoderChanged.exchange(true);
      currentChanged = true;
    }
  }
  if (defaultRecorded) {
    spdlog::debug("Video adaptation controller updates default encoder to: {}", format.ToString());
  }
  if (currentChanged) {
    spdlog::debug("Video adaptation controller updates current encoder to: {}", format.ToString());
  }
}

}  // namespace vadiz::adaptation
