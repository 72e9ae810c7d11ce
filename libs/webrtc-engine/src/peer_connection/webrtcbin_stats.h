#pragma once

// Turns the reply of webrtcbin's "get-stats" into the statistics report that
// GetStats delivers: the one place statistics are converted. webrtcbin 1.22
// labels every stream of a bundle with one kind and codec, names its
// candidates the wrong way round and says almost nothing about candidate
// pairs and transports; the report is therefore built from the reply plus
// StatsSources: streams are told apart by SSRC through the negotiated
// descriptions, the ICE and DTLS side comes from libnice and the transport
// objects, data channels from our own counters, frames and codecs from the
// media side. Every id an object refers to is an object of the report.
// Stateless; BuildReport on any thread, GatherSources on the signaling
// thread.

#include <gst/gst.h>

#include <vector>

#include "api/scoped_refptr.h"
#include "api/stats/rtc_stats_report.h"
#include "api/units/timestamp.h"
#include "media/media_stream_counters.h"
#include "peer_connection/stats_sources.h"

namespace webrtc {

class DataChannel;
class SessionDescriptionInterface;

class WebrtcbinStats {
public:
  // `reply` may be null (webrtcbin closed, or the request failed). Fields of
  // unexpected types are left out, objects of unknown types skipped.
  static rtc::scoped_refptr<const RTCStatsReport> BuildReport(const GstStructure* reply, Timestamp timestamp,
                                                              const StatsSources& sources = StatsSources());

  // What BuildReport needs besides the reply, read from the peer
  // connection's parts; starts counting transport traffic on first use.
  static StatsSources GatherSources(GstElement* webrtcbin, const SessionDescriptionInterface* local,
                                    const SessionDescriptionInterface* remote,
                                    const std::vector<rtc::scoped_refptr<DataChannel>>& channels,
                                    std::vector<webrtc_engine::MediaStreamCounters> media);

  // The media side's per-stream counters, when it offers them
  // (streamCounters()); none otherwise.
  template <class Media>
  static std::vector<webrtc_engine::MediaStreamCounters> MediaCountersOf(Media& media) {
    std::vector<webrtc_engine::MediaStreamCounters> counters;
    if constexpr (requires { media.streamCounters(); }) {
      for (const auto& stream : media.streamCounters()) counters.push_back(stream);
    }
    return counters;
  }
};

}  // namespace webrtc
