#include "stats_test_support.h"

#include <gtest/gtest.h>

#include <string>

#include "api/stats/rtcstats_objects.h"

namespace webrtc::test {

namespace {

template <class T>
void expectRef(const RTCStatsReport& report, const RTCStats& from, const char* member,
               const RTCStatsMember<std::string>& id) {
  if (!id.is_defined()) return;
  EXPECT_NE(report.GetAs<T>(*id), nullptr)
      << from.type() << " " << from.id() << "." << member << " names " << *id << ", which is not a " << T::kType;
}

}  // namespace

void ExpectReferencesResolve(const RTCStatsReport& report) {
  for (const RTCStats& stats : report) {
    if (const auto* stream = dynamic_cast<const RTCRtpStreamStats*>(&stats)) {
      expectRef<RTCTransportStats>(report, stats, "transport_id", stream->transport_id);
      expectRef<RTCCodecStats>(report, stats, "codec_id", stream->codec_id);
      expectRef<RTCMediaStreamTrackStats>(report, stats, "track_id", stream->track_id);
    }
    if (const auto* in = stats.as<RTCInboundRtpStreamStats>()) {
      expectRef<RTCRemoteOutboundRtpStreamStats>(report, stats, "remote_id", in->remote_id);
    }
    if (const auto* out = stats.as<RTCOutboundRtpStreamStats>()) {
      expectRef<RTCRemoteInboundRtpStreamStats>(report, stats, "remote_id", out->remote_id);
      expectRef<RTCMediaSourceStats>(report, stats, "media_source_id", out->media_source_id);
    }
    if (const auto* remote = stats.as<RTCRemoteInboundRtpStreamStats>()) {
      expectRef<RTCOutboundRtpStreamStats>(report, stats, "local_id", remote->local_id);
    }
    if (const auto* remote = stats.as<RTCRemoteOutboundRtpStreamStats>()) {
      expectRef<RTCInboundRtpStreamStats>(report, stats, "local_id", remote->local_id);
    }
    if (const auto* codec = stats.as<RTCCodecStats>()) {
      expectRef<RTCTransportStats>(report, stats, "transport_id", codec->transport_id);
    }
    if (const auto* track = stats.as<RTCMediaStreamTrackStats>()) {
      expectRef<RTCMediaSourceStats>(report, stats, "media_source_id", track->media_source_id);
    }
    if (const auto* candidate = dynamic_cast<const RTCIceCandidateStats*>(&stats)) {
      expectRef<RTCTransportStats>(report, stats, "transport_id", candidate->transport_id);
    }
    if (const auto* pair = stats.as<RTCIceCandidatePairStats>()) {
      expectRef<RTCTransportStats>(report, stats, "transport_id", pair->transport_id);
      expectRef<RTCLocalIceCandidateStats>(report, stats, "local_candidate_id", pair->local_candidate_id);
      expectRef<RTCRemoteIceCandidateStats>(report, stats, "remote_candidate_id", pair->remote_candidate_id);
    }
    if (const auto* transport = stats.as<RTCTransportStats>()) {
      expectRef<RTCIceCandidatePairStats>(report, stats, "selected_candidate_pair_id",
                                          transport->selected_candidate_pair_id);
      expectRef<RTCCertificateStats>(report, stats, "local_certificate_id", transport->local_certificate_id);
      expectRef<RTCCertificateStats>(report, stats, "remote_certificate_id", transport->remote_certificate_id);
      expectRef<RTCTransportStats>(report, stats, "rtcp_transport_stats_id", transport->rtcp_transport_stats_id);
    }
    if (const auto* certificate = stats.as<RTCCertificateStats>()) {
      expectRef<RTCCertificateStats>(report, stats, "issuer_certificate_id", certificate->issuer_certificate_id);
    }
  }
}

}  // namespace webrtc::test
