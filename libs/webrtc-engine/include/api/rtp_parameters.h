#pragma once

// What an RTP sender sends and how: its codecs, its encodings with their
// limits, and how quality is to be traded when bandwidth or CPU runs short.
// GetParameters hands out a copy; SetParameters takes a changed copy back.
// Plain values; any thread.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "absl/types/optional.h"
#include "api/media_types.h"
#include "api/priority.h"

namespace webrtc {

// What to keep when the encoder must give something up.
enum class DegradationPreference {
  DISABLED,
  MAINTAIN_FRAMERATE,
  MAINTAIN_RESOLUTION,
  BALANCED,
};

const char* DegradationPreferenceToString(DegradationPreference preference);

// A frame size in pixels.
struct Resolution {
  int width = 0;
  int height = 0;

  int PixelCount() const { return width * height; }
  friend bool operator==(const Resolution&, const Resolution&) = default;
};

struct RtcpFeedback {
  std::string type;  // "nack", "ccm", "transport-cc", "goog-remb"
  std::string message_type;  // "pli" or "fir" when there is one
  friend bool operator==(const RtcpFeedback&, const RtcpFeedback&) = default;
};

// One negotiated codec of a sender or receiver.
struct RtpCodecParameters {
  // "audio/opus", "video/VP8".
  std::string mime_type() const {
    return cricket::MediaTypeToString(kind) + "/" + name;
  }

  std::string name;
  cricket::MediaType kind = cricket::MEDIA_TYPE_AUDIO;
  int payload_type = 0;
  absl::optional<int> clock_rate;
  absl::optional<int> num_channels;
  absl::optional<int> max_ptime;
  absl::optional<int> ptime;
  std::vector<RtcpFeedback> rtcp_feedback;
  // The fmtp parameters.
  std::map<std::string, std::string> parameters;

  friend bool operator==(const RtpCodecParameters&, const RtpCodecParameters&) = default;
};

// One encoding (one simulcast layer, or the only one) of a sender.
struct RtpEncodingParameters {
  absl::optional<uint32_t> ssrc;
  double bitrate_priority = 1.0;
  Priority network_priority = Priority::kLow;
  absl::optional<int> max_bitrate_bps;
  absl::optional<int> min_bitrate_bps;
  absl::optional<double> max_framerate;
  absl::optional<int> num_temporal_layers;
  absl::optional<double> scale_resolution_down_by;
  // "L1T1", "L1T3", ...
  absl::optional<std::string> scalability_mode;
  // A target size that replaces scale_resolution_down_by when set.
  absl::optional<Resolution> requested_resolution;
  bool active = true;
  std::string rid;
  // Lets the audio encoder pick its packet time from the network.
  bool adaptive_ptime = false;

  friend bool operator==(const RtpEncodingParameters&, const RtpEncodingParameters&) = default;
};

struct RtcpParameters {
  absl::optional<uint32_t> ssrc;
  std::string cname;
  bool reduced_size = false;
  bool mux = true;
  friend bool operator==(const RtcpParameters&, const RtcpParameters&) = default;
};

struct RtpParameters {
  // Matches a SetParameters call to the GetParameters it came from.
  std::string transaction_id;
  std::string mid;
  std::vector<RtpCodecParameters> codecs;
  std::vector<RtpEncodingParameters> encodings;
  RtcpParameters rtcp;
  absl::optional<DegradationPreference> degradation_preference;

  friend bool operator==(const RtpParameters&, const RtpParameters&) = default;
};

inline const char* DegradationPreferenceToString(DegradationPreference preference) {
  switch (preference) {
    case DegradationPreference::DISABLED:
      return "disabled";
    case DegradationPreference::MAINTAIN_FRAMERATE:
      return "maintain-framerate";
    case DegradationPreference::MAINTAIN_RESOLUTION:
      return "maintain-resolution";
    case DegradationPreference::BALANCED:
      return "balanced";
  }
  return "";
}

}  // namespace webrtc
