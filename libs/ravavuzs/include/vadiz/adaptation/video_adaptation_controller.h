#pragma once

// Adapts the outgoing camera video of one call to the outbound network path.
// Every outbound statistics report is classified as GOOD, INTERMEDIATE, BAD
// or WORST; on a change the controller asks WebRTC (through the encoder
// selector) to switch between the default H.264 encoder and a VP8/VP9 encoder
// that copes better with loss, caps the encoder's dimension and bitrate, and
// applies the configured temporal scalability mode to the VP8/VP9 encoder.
//
// Owned by the WebRTC session through a shared pointer; the video encoder
// factories hold it weakly as their CodecAdaptation. configure, setEnabled and
// onOutboundStats run on the WebRTC signaling thread; the CodecAdaptation
// operations run on WebRTC's encoder threads. State the two sides share sits
// under a one-byte spin lock that is never held while calling out.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "api/scoped_refptr.h"
#include "api/stats/rtc_stats_report.h"
#include "api/video_codecs/sdp_video_format.h"
#include "vadiz/adaptation/network_quality.h"
#include "vadiz/adaptation/video_adaptation_callback_interface.h"
#include "vadiz/codecs/codec_adaptation.h"
#include "vadiz/config/video_adaptation_config.h"
#include "vadiz/metrics/spin_lock.h"
#include "vadiz/webrtc_link_state_outbound.h"

namespace vadiz::adaptation {

class VideoAdaptationController : public codecs::CodecAdaptation {
public:
  static constexpr std::int32_t kDefaultSwitchOnDelaySec = 5;
  static constexpr std::int32_t kDefaultSwitchOffDelaySec = 30;
  static constexpr std::int32_t kDefaultWorstNetFrameWidth = 320;
  static constexpr std::int32_t kDefaultBadNetFrameWidth = 640;

  // A null callback is reported; the controller then changes no settings.
  explicit VideoAdaptationController(std::unique_ptr<VideoAdaptationCallbackInterface> callback);
  ~VideoAdaptationController() override;

  VideoAdaptationController(const VideoAdaptationController&) = delete;
  VideoAdaptationController& operator=(const VideoAdaptationController&) = delete;

  // Signaling thread. Takes a new configuration and restarts the link-state
  // window; the quality, the known encoders and a pending switch stay, only
  // the encoder in use is forgotten.
  void configure(const VideoAdaptationConfig& config);
  void setEnabled(bool enabled);
  void onOutboundStats(const rtc::scoped_refptr<const webrtc::RTCStatsReport>& report);

  // codecs::CodecAdaptation, WebRTC's encoder threads.
  void chooseBadNetworkEncoder(const std::vector<webrtc::SdpVideoFormat>& supportedFormats) override;
  std::optional<webrtc::SdpVideoFormat> provideEncoder() override;
  void updateCurrentEncoder(const webrtc::SdpVideoFormat& format) override;

  // isEnabled: signaling thread; the rest any thread.
  bool isEnabled() const { return m_enabled; }
  NetworkQuality networkQuality() const { return m_networkQuality.load(); }
  bool isAdaptationActive() const { return networkQuality() != NetworkQuality::GOOD; }
  std::int32_t worstNetFrameWidth() const;
  std::int32_t badNetFrameWidth() const;
  // Configured, and (when switching encoders is on) a bad-network encoder known.
  bool isConfigured() const;

  // Caps for a maximum frame width w: a 16:9 frame of w x (w * 0.5625), at
  // 533 bit/s per 256 pixels. 640 gives 479700 bit/s, 320 gives 119925.
  static VideoLimits limitsForWidth(std::int32_t width);

private:
  void selectEncoder(bool badNetwork);
  void applyScalabilityMode();

  std::unique_ptr<VideoAdaptationCallbackInterface> m_callback;
  // Signaling thread; the pointer itself changes under m_lock.
  std::unique_ptr<WebRTCLinkStateOutbound> m_linkState;
  // Statistics clock, microseconds. Signaling thread.
  std::int64_t m_lastBadTime = 0;

  mutable metrics::SpinLock m_lock;
  std::atomic<NetworkQuality> m_networkQuality{NetworkQuality::GOOD};
  VideoAdaptationConfig m_config;
  std::optional<webrtc::SdpVideoFormat> m_badNetworkEncoder;
  std::optional<webrtc::SdpVideoFormat> m_defaultEncoder;
  std::optional<webrtc::SdpVideoFormat> m_pendingEncoder;
  std::optional<webrtc::SdpVideoFormat> m_currentEncoder;
  std::optional<VideoScalabilityMode> m_pendingScalabilityMode;
  std::atomic<bool> m_currentEncoderChanged{false};
  bool m_enabled = false;
};

}  // namespace vadiz::adaptation
