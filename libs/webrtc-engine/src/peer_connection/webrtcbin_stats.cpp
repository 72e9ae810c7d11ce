#include "peer_connection/webrtcbin_stats.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "api/jsep.h"
#include "api/stats/rtcstats_objects.h"
#include "peer_connection/data_channel.h"
#include "peer_connection/sdp_stream_map.h"
#include "peer_connection/transport_stats_collector.h"

namespace webrtc {

namespace {

using webrtc_engine::MediaStreamCounters;
using Objects = std::map<std::string, std::unique_ptr<RTCStats>>;

constexpr char kTransportPrefix[] = "transport-stats_";
constexpr char kPairPrefix[] = "ice-candidate-pair_";
constexpr char kOutboundPrefix[] = "rtp-outbound-stream-stats_";
constexpr char kInboundPrefix[] = "rtp-inbound-stream-stats_";
constexpr char kPeerConnectionId[] = "peer-connection-stats";
// Seconds from the NTP epoch (1900) to the Unix one.
constexpr double kNtpToUnixSeconds = 2208988800.0;

// ---------------------------------------------------------------------------
// Reading webrtcbin's structures. Integer fields come in several widths
// depending on the GStreamer version, so any integer type is taken; other
// types leave the member undefined.

class Fields {
public:
  explicit Fields(const GstStructure* structure) : m_structure(structure) {}

  std::optional<std::string> text(const char* name) const {
    const GValue* value = get(name);
    if (value == nullptr) return std::nullopt;
    if (G_VALUE_HOLDS_STRING(value)) {
      const char* text = g_value_get_string(value);
      return text != nullptr ? std::optional<std::string>(text) : std::nullopt;
    }
    if (G_VALUE_HOLDS_ENUM(value)) {
      auto* klass = static_cast<GEnumClass*>(g_type_class_ref(G_VALUE_TYPE(value)));
      const GEnumValue* entry = g_enum_get_value(klass, g_value_get_enum(value));
      std::optional<std::string> nick;
      if (entry != nullptr) nick = entry->value_nick;
      g_type_class_unref(klass);
      return nick;
    }
    return std::nullopt;
  }

  std::optional<int64_t> integer(const char* name) const {
    const GValue* value = get(name);
    if (value == nullptr) return std::nullopt;
    if (G_VALUE_HOLDS_INT(value)) return g_value_get_int(value);
    if (G_VALUE_HOLDS_UINT(value)) return g_value_get_uint(value);
    if (G_VALUE_HOLDS_INT64(value)) return g_value_get_int64(value);
    if (G_VALUE_HOLDS_UINT64(value)) {
      const guint64 number = g_value_get_uint64(value);
      if (number > static_cast<guint64>(std::numeric_limits<int64_t>::max())) return std::nullopt;
      return static_cast<int64_t>(number);
    }
    return std::nullopt;
  }

  // A count: a non-negative integer.
  std::optional<uint64_t> count(const char* name) const {
    const auto number = integer(name);
    if (!number || *number < 0) return std::nullopt;
    return static_cast<uint64_t>(*number);
  }

  std::optional<double> real(const char* name) const {
    const GValue* value = get(name);
    if (value == nullptr) return std::nullopt;
    double number = 0;
    if (G_VALUE_HOLDS_DOUBLE(value)) {
      number = g_value_get_double(value);
    } else if (G_VALUE_HOLDS_FLOAT(value)) {
      number = g_value_get_float(value);
    } else {
      return std::nullopt;
    }
    return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
  }

  std::optional<bool> flag(const char* name) const {
    const GValue* value = get(name);
    if (value == nullptr || !G_VALUE_HOLDS_BOOLEAN(value)) return std::nullopt;
    return g_value_get_boolean(value) != FALSE;
  }

  const GstStructure* nested(const char* name) const {
    const GValue* value = get(name);
    if (value == nullptr || !GST_VALUE_HOLDS_STRUCTURE(value)) return nullptr;
    return gst_value_get_structure(value);
  }

private:
  const GValue* get(const char* name) const { return gst_structure_get_value(m_structure, name); }

  const GstStructure* m_structure;
};

template <class T, class U>
void set(RTCStatsMember<T>& member, const std::optional<U>& value) {
  if (value) member = static_cast<T>(*value);
}

template <class T>
void setIfUndefined(RTCStatsMember<T>& member, const std::optional<T>& value) {
  if (!member.is_defined() && value) member = *value;
}

// Counters wider than their member saturate rather than wrap.
std::optional<uint32_t> narrow(const std::optional<uint64_t>& value) {
  if (!value) return std::nullopt;
  return static_cast<uint32_t>(std::min<uint64_t>(*value, std::numeric_limits<uint32_t>::max()));
}

std::optional<int32_t> narrowSigned(const std::optional<int64_t>& value) {
  if (!value) return std::nullopt;
  return static_cast<int32_t>(
      std::clamp<int64_t>(*value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

std::optional<double> nonNegative(const std::optional<double>& value) {
  return value && *value >= 0 ? value : std::nullopt;
}

template <class T>
T* find(const Objects& objects, const std::string& id) {
  const auto it = objects.find(id);
  return it == objects.end() ? nullptr : dynamic_cast<T*>(it->second.get());
}

template <class T>
std::vector<T*> allOf(const Objects& objects) {
  std::vector<T*> found;
  for (const auto& [id, object] : objects) {
    if (auto* typed = dynamic_cast<T*>(object.get())) found.push_back(typed);
  }
  return found;
}

bool has(const Objects& objects, const RTCStatsMember<std::string>& id) {
  return id.is_defined() && objects.count(*id) != 0;
}

std::string kindOfClockRate(uint64_t clockRate) { return clockRate == 90000 ? "video" : "audio"; }

// The certificate of a PEM text as the report shows it: the base64 of its
// first CERTIFICATE block and the SHA-256 fingerprint of the DER bytes.
struct Certificate {
  std::string base64;
  std::string fingerprint;
};

std::optional<Certificate> certificateOf(const std::string& pem) {
  static constexpr std::string_view kBegin = "-----BEGIN CERTIFICATE-----";
  static constexpr std::string_view kEnd = "-----END CERTIFICATE-----";
  const size_t begin = pem.find(kBegin);
  if (begin == std::string::npos) return std::nullopt;
  const size_t end = pem.find(kEnd, begin);
  if (end == std::string::npos) return std::nullopt;
  Certificate certificate;
  for (size_t i = begin + kBegin.size(); i < end; ++i) {
    if (!std::isspace(static_cast<unsigned char>(pem[i]))) certificate.base64 += pem[i];
  }
  gsize size = 0;
  guchar* der = g_base64_decode(certificate.base64.c_str(), &size);
  if (der == nullptr || size == 0) {
    g_free(der);
    return std::nullopt;
  }
  GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(checksum, der, size);
  guint8 digest[32];
  gsize digestSize = sizeof(digest);
  g_checksum_get_digest(checksum, digest, &digestSize);
  g_checksum_free(checksum);
  g_free(der);
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (gsize i = 0; i < digestSize; ++i) {
    if (i > 0) certificate.fingerprint += ':';
    certificate.fingerprint += kHex[digest[i] >> 4];
    certificate.fingerprint += kHex[digest[i] & 0xf];
  }
  return certificate;
}

// Everything but the id, the time and the kind.
void copyCandidate(const RTCIceCandidateStats& from, RTCIceCandidateStats& to) {
  to.transport_id = from.transport_id;
  to.network_type = from.network_type;
  to.ip = from.ip;
  to.address = from.address;
  to.port = from.port;
  to.protocol = from.protocol;
  to.relay_protocol = from.relay_protocol;
  to.candidate_type = from.candidate_type;
  to.priority = from.priority;
  to.url = from.url;
  to.foundation = from.foundation;
  to.related_address = from.related_address;
  to.related_port = from.related_port;
  to.username_fragment = from.username_fragment;
  to.tcp_type = from.tcp_type;
  to.vpn = from.vpn;
  to.network_adapter_type = from.network_adapter_type;
}

// ---------------------------------------------------------------------------

class ReportBuilder {
public:
  ReportBuilder(Timestamp timestamp, const StatsSources& sources)
      : m_timestamp(timestamp),
        m_sources(sources),
        m_local(SdpStreamMap::Parse(sources.localDescription)),
        m_remote(SdpStreamMap::Parse(sources.remoteDescription)) {}

  void readReply(const GstStructure* reply);
  void addStreamsFromMediaCounters();
  void dropRtcpOnlySources();
  void attributeStreams();
  // Pairs each far-end report of type Remote with the local stream it
  // describes (by its local id, else by SSRC), each naming the other; the
  // report takes the stream's kind, codec and transport.
  template <class Remote, class Local>
  void linkRemote() {
    for (auto* remote : allOf<Remote>(m_objects)) {
      Local* local = find<Local>(m_objects, remote->local_id.value_or(""));
      if (local == nullptr || local->ssrc != remote->ssrc) {
        local = nullptr;
        for (auto* candidate : allOf<Local>(m_objects)) {
          if (candidate->ssrc.is_defined() && candidate->ssrc == remote->ssrc) local = candidate;
        }
      }
      if (local == nullptr) continue;
      remote->local_id = local->id();
      local->remote_id = remote->id();
      remote->kind = local->kind;
      remote->media_type = local->kind;
      remote->codec_id = local->codec_id;
      if (!remote->transport_id) remote->transport_id = local->transport_id;
    }
  }
  void mergeMediaCounters();
  void addTracksAndSources();
  void addTransports();
  void repairWebrtcbinCandidates();
  void fillRoundTripTimes();
  void addDataChannels();
  void dropDanglingReferences();
  rtc::scoped_refptr<const RTCStatsReport> finish();

private:
  struct SenderCodec {
    std::optional<uint64_t> payloadType;
    std::optional<std::string> mimeType;
    std::optional<uint64_t> clockRate;
    std::optional<uint64_t> channels;
    std::optional<std::string> fmtp;
  };

  template <class T>
  T& make(const std::string& id) {
    auto object = std::make_unique<T>(id, m_timestamp);
    T& ref = *object;
    m_objects[id] = std::move(object);
    return ref;
  }
  template <class T>
  T& obtain(const std::string& id) {
    if (T* existing = find<T>(m_objects, id)) return *existing;
    return make<T>(id);
  }

  void readObject(const std::string& field, const GstStructure* structure);
  // Ssrc, kind, transport and codec: what every RTP stream object names.
  void readRtpIdentity(RTCRtpStreamStats& stats, const Fields& fields);
  void readRtp(RTCRtpStreamStats& stats, const Fields& fields);
  // What inbound and outbound streams both carry: feedback counts, the far
  // side's object, the mid and the video frame's shape.
  template <class Stats>
  void readLocalStream(Stats& stats, const Fields& fields) {
    readRtp(stats, fields);
    set(stats.fir_count, narrow(fields.count("fir-count")));
    set(stats.pli_count, narrow(fields.count("pli-count")));
    set(stats.nack_count, narrow(fields.count("nack-count")));
    set(stats.remote_id, fields.text("remote-id"));
    set(stats.mid, fields.text("mid"));
    set(stats.frame_width, narrow(fields.count("frame-width")));
    set(stats.frame_height, narrow(fields.count("frame-height")));
    set(stats.frames_per_second, nonNegative(fields.real("frames-per-second")));
  }
  const MediaStreamCounters* countersOf(uint32_t ssrc, bool outbound) const;
  std::string onlyTransportId() const;
  std::string codecFor(const RTCRtpStreamStats& stream, bool inbound, int payloadType,
                       const SdpStreamMap::Section* primary, const SdpStreamMap::Section* secondary,
                       const MediaStreamCounters* counters);
  std::string certificateFor(const std::optional<std::string>& pem);
  std::string candidateId(bool local, const std::string& transportId, const std::string& address,
                          int32_t port, const std::string& protocol) const;
  void addCandidate(bool local, const std::string& transportId, const StatsSources::Candidate& candidate,
                    const std::optional<std::string>& usernameFragment);

  const Timestamp m_timestamp;
  const StatsSources& m_sources;
  const SdpStreamMap m_local;
  const SdpStreamMap m_remote;
  Objects m_objects;
  // Read from webrtcbin's objects for use once every object is known.
  std::map<std::string, uint64_t> m_clockRates;  // RTP object id -> clock rate of its source
  std::map<uint32_t, SenderCodec> m_senderCodecs;  // by SSRC
  std::set<std::string> m_coveredTransports;  // transports whose ICE side libnice described
  std::map<std::string, std::string> m_trackIds;  // outbound object id -> track identifier
};

void ReportBuilder::readReply(const GstStructure* reply) {
  if (reply == nullptr) return;
  const int count = gst_structure_n_fields(reply);
  for (int i = 0; i < count; ++i) {
    const char* field = gst_structure_nth_field_name(reply, i);
    const GValue* value = gst_structure_get_value(reply, field);
    if (value == nullptr || !GST_VALUE_HOLDS_STRUCTURE(value)) continue;
    if (const GstStructure* structure = gst_value_get_structure(value)) readObject(field, structure);
  }
}

void ReportBuilder::readRtpIdentity(RTCRtpStreamStats& stats, const Fields& fields) {
  set(stats.ssrc, narrow(fields.count("ssrc")));
  set(stats.kind, fields.text("kind"));
  set(stats.transport_id, fields.text("transport-id"));
  set(stats.codec_id, fields.text("codec-id"));
}

void ReportBuilder::readRtp(RTCRtpStreamStats& stats, const Fields& fields) {
  readRtpIdentity(stats, fields);
  if (const GstStructure* source = fields.nested("gst-rtpsource-stats")) {
    if (const auto clockRate = Fields(source).count("clock-rate"); clockRate && *clockRate > 0) {
      m_clockRates[stats.id()] = *clockRate;
    }
  }
}

void ReportBuilder::readObject(const std::string& field, const GstStructure* structure) {
  const Fields fields(structure);
  // The type field, else the structure's name, which webrtcbin sets alike.
  const std::string type = fields.text("type").value_or(gst_structure_get_name(structure));
  const std::string id = fields.text("id").value_or(field);
  if (id.empty()) return;

  if (type == "codec") {
    SenderCodec codec;
    codec.payloadType = fields.count("payload-type");
    codec.mimeType = fields.text("mime-type");
    codec.clockRate = fields.count("clock-rate");
    codec.channels = fields.count("channels");
    codec.fmtp = fields.text("sdp-fmtp-line");
    // webrtcbin puts the payload type in front of the parameters.
    if (codec.fmtp && codec.payloadType) {
      const std::string prefix = std::to_string(*codec.payloadType) + " ";
      if (codec.fmtp->starts_with(prefix)) codec.fmtp = codec.fmtp->substr(prefix.size());
    }
    if (const auto ssrc = narrow(fields.count("ssrc"))) m_senderCodecs[*ssrc] = codec;
    // webrtcbin 1.22 also lists empty codec objects that streams point at.
    if (!codec.payloadType) return;
    auto& stats = make<RTCCodecStats>(id);
    set(stats.transport_id, fields.text("transport-id"));
    set(stats.payload_type, narrow(codec.payloadType));
    set(stats.mime_type, codec.mimeType);
    set(stats.clock_rate, narrow(codec.clockRate));
    set(stats.channels, narrow(codec.channels));
    set(stats.sdp_fmtp_line, codec.fmtp);
  } else if (type == "inbound-rtp") {
    auto& stats = make<RTCInboundRtpStreamStats>(id);
    readLocalStream(stats, fields);
    set(stats.packets_received, fields.count("packets-received"));
    set(stats.packets_lost, narrowSigned(fields.integer("packets-lost")));
    set(stats.jitter, nonNegative(fields.real("jitter")));
    set(stats.packets_discarded, fields.count("packets-discarded"));
    set(stats.bytes_received, fields.count("bytes-received"));
    set(stats.track_identifier, fields.text("track-identifier"));
    set(stats.frames_decoded, narrow(fields.count("frames-decoded")));
    set(stats.key_frames_decoded, narrow(fields.count("key-frames-decoded")));
  } else if (type == "outbound-rtp") {
    auto& stats = make<RTCOutboundRtpStreamStats>(id);
    readLocalStream(stats, fields);
    set(stats.packets_sent, fields.count("packets-sent"));
    set(stats.bytes_sent, fields.count("bytes-sent"));
    set(stats.frames_encoded, narrow(fields.count("frames-encoded")));
    set(stats.key_frames_encoded, narrow(fields.count("key-frames-encoded")));
    set(stats.target_bitrate, nonNegative(fields.real("target-bitrate")));
  } else if (type == "remote-inbound-rtp") {
    auto& stats = make<RTCRemoteInboundRtpStreamStats>(id);
    // Its nested source statistics describe another stream in 1.22; only
    // the top-level fields are read.
    readRtpIdentity(stats, fields);
    set(stats.local_id, fields.text("local-id"));
    set(stats.packets_lost, narrowSigned(fields.integer("packets-lost")));
    set(stats.jitter, nonNegative(fields.real("jitter")));
    set(stats.fraction_lost, nonNegative(fields.real("fraction-lost")));
    set(stats.round_trip_time, nonNegative(fields.real("round-trip-time")));
    set(stats.total_round_trip_time, nonNegative(fields.real("total-round-trip-time")));
    set(stats.round_trip_time_measurements, narrowSigned(fields.integer("round-trip-time-measurements")));
  } else if (type == "remote-outbound-rtp") {
    auto& stats = make<RTCRemoteOutboundRtpStreamStats>(id);
    readRtpIdentity(stats, fields);
    set(stats.local_id, fields.text("local-id"));
    set(stats.bytes_sent, fields.count("bytes-sent"));
    set(stats.packets_sent, fields.count("packets-sent"));
    set(stats.reports_sent, fields.count("reports-sent"));
    set(stats.round_trip_time, nonNegative(fields.real("round-trip-time")));
    // webrtcbin gives the sender report's NTP time in seconds.
    if (const auto ntp = fields.real("remote-timestamp"); ntp && *ntp > kNtpToUnixSeconds) {
      stats.remote_timestamp = (*ntp - kNtpToUnixSeconds) * 1000.0;
    }
  } else if (type == "peer-connection") {
    auto& stats = make<RTCPeerConnectionStats>(id);
    set(stats.data_channels_opened, narrow(fields.count("data-channels-opened")));
    set(stats.data_channels_closed, narrow(fields.count("data-channels-closed")));
  } else if (type == "data-channel") {
    if (m_sources.dataChannels) return;  // ours are complete
    auto& stats = make<RTCDataChannelStats>(id);
    set(stats.label, fields.text("label"));
    set(stats.protocol, fields.text("protocol"));
    set(stats.data_channel_identifier, narrowSigned(fields.integer("data-channel-identifier")));
    set(stats.state, fields.text("state"));
    set(stats.messages_sent, narrow(fields.count("messages-sent")));
    set(stats.bytes_sent, fields.count("bytes-sent"));
    set(stats.messages_received, narrow(fields.count("messages-received")));
    set(stats.bytes_received, fields.count("bytes-received"));
  } else if (type == "transport") {
    auto& stats = make<RTCTransportStats>(id);
    set(stats.bytes_sent, fields.count("bytes-sent"));
    set(stats.bytes_received, fields.count("bytes-received"));
    set(stats.packets_sent, fields.count("packets-sent"));
    set(stats.packets_received, fields.count("packets-received"));
    set(stats.dtls_state, fields.text("dtls-state"));
    set(stats.ice_state, fields.text("ice-state"));
    set(stats.ice_role, fields.text("ice-role"));
    set(stats.selected_candidate_pair_id, fields.text("selected-candidate-pair-id"));
    set(stats.local_certificate_id, fields.text("local-certificate-id"));
    set(stats.remote_certificate_id, fields.text("remote-certificate-id"));
    set(stats.tls_version, fields.text("tls-version"));
    set(stats.dtls_cipher, fields.text("dtls-cipher"));
    set(stats.srtp_cipher, fields.text("srtp-cipher"));
  } else if (type == "candidate-pair") {
    auto& stats = make<RTCIceCandidatePairStats>(id);
    set(stats.transport_id, fields.text("transport-id"));
    set(stats.local_candidate_id, fields.text("local-candidate-id"));
    set(stats.remote_candidate_id, fields.text("remote-candidate-id"));
    set(stats.state, fields.text("state"));
    set(stats.nominated, fields.flag("nominated"));
    set(stats.priority, fields.count("priority"));
    set(stats.bytes_sent, fields.count("bytes-sent"));
    set(stats.bytes_received, fields.count("bytes-received"));
    set(stats.packets_sent, fields.count("packets-sent"));
    set(stats.packets_received, fields.count("packets-received"));
    set(stats.current_round_trip_time, nonNegative(fields.real("current-round-trip-time")));
    set(stats.total_round_trip_time, nonNegative(fields.real("total-round-trip-time")));
    set(stats.available_outgoing_bitrate, nonNegative(fields.real("available-outgoing-bitrate")));
    set(stats.available_incoming_bitrate, nonNegative(fields.real("available-incoming-bitrate")));
    set(stats.requests_sent, fields.count("requests-sent"));
    set(stats.requests_received, fields.count("requests-received"));
    set(stats.responses_sent, fields.count("responses-sent"));
    set(stats.responses_received, fields.count("responses-received"));
  } else if (type == "local-candidate" || type == "remote-candidate") {
    RTCIceCandidateStats& stats = type == "local-candidate"
                                      ? static_cast<RTCIceCandidateStats&>(make<RTCLocalIceCandidateStats>(id))
                                      : make<RTCRemoteIceCandidateStats>(id);
    set(stats.transport_id, fields.text("transport-id"));
    set(stats.address, fields.text("address"));
    set(stats.ip, fields.text("address"));
    set(stats.port, narrowSigned(fields.integer("port")));
    set(stats.protocol, fields.text("protocol"));
    set(stats.candidate_type, fields.text("candidate-type"));
    set(stats.priority, narrowSigned(fields.integer("priority")));
    if (const auto url = fields.text("url"); url && !url->empty()) stats.url = *url;
    if (const auto relay = fields.text("relay-protocol"); relay && !relay->empty()) stats.relay_protocol = *relay;
  } else if (type == "certificate") {
    auto& stats = make<RTCCertificateStats>(id);
    set(stats.fingerprint, fields.text("fingerprint"));
    set(stats.fingerprint_algorithm, fields.text("fingerprint-algorithm"));
    set(stats.base64_certificate, fields.text("base64-certificate"));
    set(stats.issuer_certificate_id, fields.text("issuer-certificate-id"));
  }
  // Other types ("csrc", "stream", future ones) have no object here.
}

// ---------------------------------------------------------------------------
// Telling the streams apart: webrtcbin labels every stream of a bundle
// alike, so kind, mid, track and codec come from the descriptions by SSRC
// (else from the media side's counters, else from the stream's clock rate).

const MediaStreamCounters* ReportBuilder::countersOf(uint32_t ssrc, bool outbound) const {
  for (const auto& counters : m_sources.media) {
    if (counters.ssrc == ssrc && counters.outbound == outbound) return &counters;
  }
  return nullptr;
}

std::string ReportBuilder::onlyTransportId() const {
  std::set<std::string> ids;
  for (const auto& transport : m_sources.transports) ids.insert(kTransportPrefix + transport.dtlsName);
  for (const auto* transport : allOf<RTCTransportStats>(m_objects)) ids.insert(transport->id());
  return ids.size() == 1 ? *ids.begin() : std::string();
}

std::string ReportBuilder::codecFor(const RTCRtpStreamStats& stream, bool inbound, int payloadType,
                                    const SdpStreamMap::Section* primary, const SdpStreamMap::Section* secondary,
                                    const MediaStreamCounters* counters) {
  if (payloadType < 0) return {};
  std::optional<std::string> mimeType;
  std::optional<uint32_t> clockRate;
  std::optional<uint32_t> channels;
  std::optional<std::string> fmtp;
  const SdpStreamMap::Codec* described = primary != nullptr ? primary->codec(payloadType) : nullptr;
  const SdpStreamMap::Section* section = described != nullptr ? primary : secondary;
  if (described == nullptr && secondary != nullptr) described = secondary->codec(payloadType);
  if (described != nullptr) {
    mimeType = SdpStreamMap::MimeType(section->media, described->name);
    clockRate = described->clockRate;
    channels = described->channels;
    if (!described->fmtp.empty()) fmtp = described->fmtp;
  } else if (counters != nullptr && !counters->codecMimeType.empty()) {
    mimeType = counters->codecMimeType;
  } else if (const auto it = m_senderCodecs.find(stream.ssrc.value_or(0));
             !inbound && stream.ssrc && it != m_senderCodecs.end() && it->second.mimeType) {
    mimeType = it->second.mimeType;
    clockRate = narrow(it->second.clockRate);
    channels = narrow(it->second.channels);
    fmtp = it->second.fmtp;
  } else {
    return {};
  }
  const std::string transportId = stream.transport_id.value_or("");
  const std::string id =
      std::string(inbound ? "codec-inbound_" : "codec-outbound_") + transportId + "_" + std::to_string(payloadType);
  auto& codec = obtain<RTCCodecStats>(id);
  if (!transportId.empty()) codec.transport_id = transportId;
  codec.payload_type = static_cast<uint32_t>(payloadType);
  set(codec.mime_type, mimeType);
  set(codec.clock_rate, clockRate);
  set(codec.channels, channels);
  set(codec.sdp_fmtp_line, fmtp);
  return id;
}

void ReportBuilder::dropRtcpOnlySources() {
  // rtpbin lists every SSRC it has heard of, also one that has only sent
  // RTCP: the far end's (or our own) receiver-report SSRC, which under load
  // goes out before the first media packet. No description announces it and
  // its packet count is zero; it is no stream, and left in, it would be taken
  // for a second stream of the only m-section of its kind.
  std::set<uint32_t> inbound;
  std::set<uint32_t> outbound;
  for (auto it = m_objects.begin(); it != m_objects.end();) {
    const auto* stream = dynamic_cast<const RTCRtpStreamStats*>(it->second.get());
    const auto* in = stream != nullptr ? stream->as<RTCInboundRtpStreamStats>() : nullptr;
    const auto* out = stream != nullptr ? stream->as<RTCOutboundRtpStreamStats>() : nullptr;
    if ((in == nullptr && out == nullptr) || !stream->ssrc) {
      ++it;
      continue;
    }
    const uint32_t ssrc = *stream->ssrc;
    const SdpStreamMap& sender = in != nullptr ? m_remote : m_local;
    // Without a count there is no telling: the object stays.
    const auto& packets = in != nullptr ? in->packets_received : out->packets_sent;
    if (packets.value_or(1) > 0 || sender.sectionOfSsrc(ssrc) != nullptr ||
        countersOf(ssrc, out != nullptr) != nullptr) {
      ++it;
      continue;
    }
    (in != nullptr ? inbound : outbound).insert(ssrc);
    it = m_objects.erase(it);
  }
  // What either end reports about such an SSRC goes with it.
  for (auto it = m_objects.begin(); it != m_objects.end();) {
    const RTCStats* object = it->second.get();
    bool gone = false;
    if (const auto* remote = object->as<RTCRemoteOutboundRtpStreamStats>()) {
      gone = remote->ssrc && inbound.count(*remote->ssrc) != 0;
    } else if (const auto* remote = object->as<RTCRemoteInboundRtpStreamStats>()) {
      gone = remote->ssrc && outbound.count(*remote->ssrc) != 0;
    }
    it = gone ? m_objects.erase(it) : std::next(it);
  }
}

void ReportBuilder::attributeStreams() {
  // The single m-section of a kind, for streams no description announces.
  auto onlySectionOf = [](const SdpStreamMap& map, const std::string& kind) -> const SdpStreamMap::Section* {
    const SdpStreamMap::Section* found = nullptr;
    for (const auto& section : map.sections()) {
      if (section.media != kind || section.rejected) continue;
      if (found != nullptr) return nullptr;
      found = &section;
    }
    return found;
  };
  auto firstPayloadType = [](const SdpStreamMap::Section* section) {
    return section != nullptr && !section->payloadTypes.empty() ? section->payloadTypes.front() : -1;
  };

  for (const bool inbound : {false, true}) {
    // A stream's own m-section is in the description of its sender.
    const SdpStreamMap& own = inbound ? m_remote : m_local;
    const SdpStreamMap& other = inbound ? m_local : m_remote;
    std::vector<RTCRtpStreamStats*> streams;
    if (inbound) {
      for (auto* stream : allOf<RTCInboundRtpStreamStats>(m_objects)) streams.push_back(stream);
    } else {
      for (auto* stream : allOf<RTCOutboundRtpStreamStats>(m_objects)) streams.push_back(stream);
    }
    for (RTCRtpStreamStats* stream : streams) {
      if (!stream->ssrc) continue;
      const uint32_t ssrc = *stream->ssrc;
      const MediaStreamCounters* counters = countersOf(ssrc, !inbound);
      const SdpStreamMap::Section* section = own.sectionOfSsrc(ssrc);
      if (section == nullptr && counters != nullptr) section = own.sectionOfMid(counters->mid);

      std::optional<std::string> kind;
      if (section != nullptr && (section->media == "audio" || section->media == "video")) {
        kind = section->media;
      } else if (counters != nullptr && !counters->kind.empty()) {
        kind = counters->kind;
      } else if (const auto it = m_clockRates.find(stream->id()); it != m_clockRates.end()) {
        kind = kindOfClockRate(it->second);
      }
      if (kind) stream->kind = *kind;
      if (stream->kind) stream->media_type = *stream->kind;
      if (section == nullptr && stream->kind) section = onlySectionOf(own, *stream->kind);
      if (stream->transport_id.value_or("").empty()) {
        if (const std::string only = onlyTransportId(); !only.empty()) stream->transport_id = only;
      }

      std::string mid = section != nullptr ? section->mid : std::string();
      if (mid.empty() && counters != nullptr) mid = counters->mid;
      std::string track = counters != nullptr ? counters->trackId : std::string();
      if (track.empty()) track = own.trackIdOfSsrc(ssrc);
      if (track.empty() && section != nullptr) track = section->trackId;

      // The sender uses the first payload type of the receiver's list.
      const SdpStreamMap::Section* receiverSection = other.sectionOfMid(mid);
      int payloadType = counters != nullptr ? counters->payloadType : -1;
      if (payloadType < 0 && !inbound) {
        if (const auto it = m_senderCodecs.find(ssrc); it != m_senderCodecs.end() && it->second.payloadType) {
          payloadType = static_cast<int>(*it->second.payloadType);
        }
      }
      if (payloadType < 0) payloadType = firstPayloadType(receiverSection);
      if (payloadType < 0) payloadType = firstPayloadType(section);
      const std::string codecId = codecFor(*stream, inbound, payloadType, receiverSection, section, counters);
      if (!codecId.empty()) stream->codec_id = codecId;

      if (inbound) {
        auto* in = static_cast<RTCInboundRtpStreamStats*>(stream);
        if (!mid.empty()) in->mid = mid;
        if (!track.empty()) in->track_identifier = track;
        if (!has(m_objects, in->remote_id) || !find<RTCRemoteOutboundRtpStreamStats>(m_objects, *in->remote_id)) {
          in->remote_id = std::nullopt;
        }
      } else {
        auto* out = static_cast<RTCOutboundRtpStreamStats*>(stream);
        if (!mid.empty()) out->mid = mid;
        if (const auto rtx = m_local.rtxSsrcOf(ssrc)) out->rtx_ssrc = *rtx;
        if (!track.empty()) m_trackIds[out->id()] = track;
      }
    }
  }

  // What the far end reports about a stream follows the stream.
  linkRemote<RTCRemoteInboundRtpStreamStats, RTCOutboundRtpStreamStats>();
  linkRemote<RTCRemoteOutboundRtpStreamStats, RTCInboundRtpStreamStats>();
}

// ---------------------------------------------------------------------------
// The media side's counters. Kept apart: the media side knows frames,
// encoders and decoders, webrtcbin knows packets and RTCP; a stream webrtcbin
// does not list yet still gets its object.

void ReportBuilder::addStreamsFromMediaCounters() {
  for (const MediaStreamCounters& counters : m_sources.media) {
    if (counters.ssrc == 0) continue;
    const std::string id = (counters.outbound ? kOutboundPrefix : kInboundPrefix) + std::to_string(counters.ssrc);
    bool listed = false;
    for (auto* stream : allOf<RTCRtpStreamStats>(m_objects)) {
      const bool outbound = dynamic_cast<RTCOutboundRtpStreamStats*>(stream) != nullptr;
      const bool inbound = dynamic_cast<RTCInboundRtpStreamStats*>(stream) != nullptr;
      if ((outbound || inbound) && outbound == counters.outbound && stream->ssrc == counters.ssrc) listed = true;
    }
    if (listed) continue;
    RTCRtpStreamStats& stream = counters.outbound ? static_cast<RTCRtpStreamStats&>(obtain<RTCOutboundRtpStreamStats>(id))
                                                  : obtain<RTCInboundRtpStreamStats>(id);
    stream.ssrc = counters.ssrc;
    if (!counters.kind.empty()) stream.kind = counters.kind;
    if (auto* out = dynamic_cast<RTCOutboundRtpStreamStats*>(&stream)) {
      out->bytes_sent = counters.bytes;
      out->packets_sent = counters.packets;
    } else if (auto* in = dynamic_cast<RTCInboundRtpStreamStats*>(&stream)) {
      in->bytes_received = counters.bytes;
      in->packets_received = counters.packets;
    }
  }
}

void ReportBuilder::mergeMediaCounters() {
  // Both sides count the same feedback messages; the larger count has seen
  // more of them.
  auto mergeCount = [](RTCStatsMember<uint32_t>& member, uint64_t value) {
    const uint32_t narrowed = *narrow(std::optional<uint64_t>(value));
    member = std::max(member.value_or(0), narrowed);
  };
  for (const MediaStreamCounters& counters : m_sources.media) {
    if (counters.outbound) {
      for (auto* out : allOf<RTCOutboundRtpStreamStats>(m_objects)) {
        if (out->ssrc != counters.ssrc) continue;
        if (counters.kind == "video") {
          out->frames_encoded = *narrow(std::optional<uint64_t>(counters.framesEncoded));
          out->key_frames_encoded = *narrow(std::optional<uint64_t>(counters.keyFramesEncoded));
          if (counters.frameWidth > 0) out->frame_width = static_cast<uint32_t>(counters.frameWidth);
          if (counters.frameHeight > 0) out->frame_height = static_cast<uint32_t>(counters.frameHeight);
          if (counters.framesPerSecond > 0) out->frames_per_second = counters.framesPerSecond;
          // No pacer drops encoded frames here: every one is sent.
          if (!out->frames_sent) out->frames_sent = *out->frames_encoded;
          mergeCount(out->fir_count, counters.firCount);
          mergeCount(out->pli_count, counters.pliCount);
        }
        mergeCount(out->nack_count, counters.nackCount);
        if (!counters.encoderImplementation.empty()) out->encoder_implementation = counters.encoderImplementation;
        setIfUndefined(out->bytes_sent, std::optional<uint64_t>(counters.bytes));
        setIfUndefined(out->packets_sent, std::optional<uint64_t>(counters.packets));
        out->active = true;
      }
    } else {
      for (auto* in : allOf<RTCInboundRtpStreamStats>(m_objects)) {
        if (in->ssrc != counters.ssrc) continue;
        if (counters.kind == "video") {
          in->frames_decoded = *narrow(std::optional<uint64_t>(counters.framesDecoded));
          in->key_frames_decoded = *narrow(std::optional<uint64_t>(counters.keyFramesDecoded));
          if (counters.frameWidth > 0) in->frame_width = static_cast<uint32_t>(counters.frameWidth);
          if (counters.frameHeight > 0) in->frame_height = static_cast<uint32_t>(counters.frameHeight);
          if (counters.framesPerSecond > 0) in->frames_per_second = counters.framesPerSecond;
          mergeCount(in->fir_count, counters.firCount);
          mergeCount(in->pli_count, counters.pliCount);
        }
        mergeCount(in->nack_count, counters.nackCount);
        if (!counters.decoderImplementation.empty()) in->decoder_implementation = counters.decoderImplementation;
        setIfUndefined(in->bytes_received, std::optional<uint64_t>(counters.bytes));
        setIfUndefined(in->packets_received, std::optional<uint64_t>(counters.packets));
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Tracks and media sources, for readers that look streams up by track.

void ReportBuilder::addTracksAndSources() {
  for (auto* in : allOf<RTCInboundRtpStreamStats>(m_objects)) {
    if (!in->track_identifier || !in->ssrc) continue;
    auto& track = make<RTCMediaStreamTrackStats>("track-receiver_" + std::to_string(*in->ssrc));
    track.track_identifier = *in->track_identifier;
    track.kind = in->kind;
    track.remote_source = true;
    track.ended = false;
    track.detached = false;
    track.frame_width = in->frame_width;
    track.frame_height = in->frame_height;
    track.frames_decoded = in->frames_decoded;
    in->track_id = track.id();
  }
  for (auto* out : allOf<RTCOutboundRtpStreamStats>(m_objects)) {
    const auto it = m_trackIds.find(out->id());
    if (it == m_trackIds.end() || !out->ssrc) continue;
    const std::string kind = out->kind.value_or("");
    const std::string sourceId = "media-source_" + std::to_string(*out->ssrc);
    if (kind == "video") {
      auto& source = make<RTCVideoSourceStats>(sourceId);
      source.track_identifier = it->second;
      source.width = out->frame_width;
      source.height = out->frame_height;
      source.frames_per_second = out->frames_per_second;
      source.frames = out->frames_encoded;
    } else if (kind == "audio") {
      make<RTCAudioSourceStats>(sourceId).track_identifier = it->second;
    }
    auto& track = make<RTCMediaStreamTrackStats>("track-sender_" + std::to_string(*out->ssrc));
    track.track_identifier = it->second;
    track.kind = out->kind;
    track.remote_source = false;
    track.ended = false;
    track.detached = false;
    track.frame_width = out->frame_width;
    track.frame_height = out->frame_height;
    track.frames_sent = out->frames_sent;
    if (m_objects.count(sourceId) != 0) {
      track.media_source_id = sourceId;
      out->media_source_id = sourceId;
    }
    out->track_id = track.id();
  }
}

// ---------------------------------------------------------------------------
// The ICE and DTLS side.

std::string ReportBuilder::candidateId(bool local, const std::string& transportId, const std::string& address,
                                       int32_t port, const std::string& protocol) const {
  std::string transport = transportId;
  if (transport.starts_with(kTransportPrefix)) transport = transport.substr(std::string(kTransportPrefix).size());
  return std::string(local ? "ice-candidate-local_" : "ice-candidate-remote_") + transport + "_" + address + "_" +
         std::to_string(port) + "_" + protocol;
}

void ReportBuilder::addCandidate(bool local, const std::string& transportId,
                                 const StatsSources::Candidate& candidate,
                                 const std::optional<std::string>& usernameFragment) {
  const std::string id = candidateId(local, transportId, candidate.address, candidate.port, candidate.protocol);
  RTCIceCandidateStats& stats = local ? static_cast<RTCIceCandidateStats&>(obtain<RTCLocalIceCandidateStats>(id))
                                      : obtain<RTCRemoteIceCandidateStats>(id);
  stats.transport_id = transportId;
  stats.address = candidate.address;
  stats.ip = candidate.address;
  stats.port = candidate.port;
  stats.protocol = candidate.protocol;
  stats.candidate_type = candidate.type;
  stats.priority = static_cast<int32_t>(candidate.priority);
  if (!candidate.foundation.empty()) stats.foundation = candidate.foundation;
  if (!candidate.relatedAddress.empty()) {
    stats.related_address = candidate.relatedAddress;
    stats.related_port = candidate.relatedPort;
  }
  if (!candidate.tcpType.empty()) stats.tcp_type = candidate.tcpType;
  if (local && usernameFragment) stats.username_fragment = *usernameFragment;
}

std::string ReportBuilder::certificateFor(const std::optional<std::string>& pem) {
  if (!pem) return {};
  const std::optional<Certificate> certificate = certificateOf(*pem);
  if (!certificate) return {};
  const std::string id = "certificate_" + certificate->fingerprint;
  auto& stats = obtain<RTCCertificateStats>(id);
  stats.fingerprint = certificate->fingerprint;
  stats.fingerprint_algorithm = "sha-256";
  stats.base64_certificate = certificate->base64;
  return id;
}

void ReportBuilder::addTransports() {
  for (const StatsSources::Transport& source : m_sources.transports) {
    if (source.dtlsName.empty()) continue;
    const std::string transportId = kTransportPrefix + source.dtlsName;
    auto& transport = obtain<RTCTransportStats>(transportId);
    setIfUndefined(transport.bytes_sent, source.bytesSent);
    setIfUndefined(transport.bytes_received, source.bytesReceived);
    setIfUndefined(transport.packets_sent, source.packetsSent);
    setIfUndefined(transport.packets_received, source.packetsReceived);
    setIfUndefined(transport.dtls_state, source.dtlsState);
    setIfUndefined(transport.dtls_role, source.dtlsRole);
    setIfUndefined(transport.ice_state, source.iceState);
    setIfUndefined(transport.ice_role, source.iceRole);
    setIfUndefined(transport.ice_local_username_fragment, source.iceLocalUsernameFragment);
    setIfUndefined(transport.srtp_cipher, source.srtpCipher);
    if (!has(m_objects, transport.local_certificate_id)) {
      if (const std::string id = certificateFor(source.localCertificatePem); !id.empty()) {
        transport.local_certificate_id = id;
      }
    }
    if (!has(m_objects, transport.remote_certificate_id)) {
      if (const std::string id = certificateFor(source.remoteCertificatePem); !id.empty()) {
        transport.remote_certificate_id = id;
      }
    }

    // libnice knows this transport's ICE side: its candidates replace
    // webrtcbin's (named the wrong way round in 1.22).
    const bool described = !source.localCandidates.empty() || !source.remoteCandidates.empty() ||
                           source.selectedLocal || source.pairState;
    if (!described) continue;
    m_coveredTransports.insert(transportId);
    std::set<std::string> dropped;
    for (auto it = m_objects.begin(); it != m_objects.end();) {
      const auto* candidate = dynamic_cast<const RTCIceCandidateStats*>(it->second.get());
      if (candidate != nullptr && candidate->transport_id == transportId) {
        dropped.insert(it->first);
        it = m_objects.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = m_objects.begin(); it != m_objects.end();) {
      const auto* pair = dynamic_cast<const RTCIceCandidatePairStats*>(it->second.get());
      const bool stale = pair != nullptr && it->first != kPairPrefix + source.iceName &&
                         (dropped.count(pair->local_candidate_id.value_or("")) != 0 ||
                          dropped.count(pair->remote_candidate_id.value_or("")) != 0);
      it = stale ? m_objects.erase(it) : std::next(it);
    }
    for (const auto& candidate : source.localCandidates) {
      addCandidate(true, transportId, candidate, source.iceLocalUsernameFragment);
    }
    for (const auto& candidate : source.remoteCandidates) addCandidate(false, transportId, candidate, std::nullopt);
    if (!source.selectedLocal || !source.selectedRemote || source.iceName.empty()) continue;

    addCandidate(true, transportId, *source.selectedLocal, source.iceLocalUsernameFragment);
    addCandidate(false, transportId, *source.selectedRemote, std::nullopt);
    const std::string pairId = kPairPrefix + source.iceName;
    auto& pair = obtain<RTCIceCandidatePairStats>(pairId);
    pair.transport_id = transportId;
    pair.local_candidate_id = candidateId(true, transportId, source.selectedLocal->address,
                                          source.selectedLocal->port, source.selectedLocal->protocol);
    pair.remote_candidate_id = candidateId(false, transportId, source.selectedRemote->address,
                                           source.selectedRemote->port, source.selectedRemote->protocol);
    setIfUndefined(pair.state, source.pairState);
    // libnice selects only a nominated pair.
    setIfUndefined(pair.nominated, std::optional<bool>(true));
    setIfUndefined(pair.writable, std::optional<bool>(pair.state.value_or("") == "succeeded"));
    setIfUndefined(pair.priority, source.pairPriority);
    setIfUndefined(pair.bytes_sent, source.bytesSent);
    setIfUndefined(pair.bytes_received, source.bytesReceived);
    setIfUndefined(pair.packets_sent, source.packetsSent);
    setIfUndefined(pair.packets_received, source.packetsReceived);
    transport.selected_candidate_pair_id = pairId;
  }
}

void ReportBuilder::repairWebrtcbinCandidates() {
  // Candidates of transports libnice did not describe keep webrtcbin's
  // values. webrtcbin 1.22 gives each candidate of the selected pair the
  // other kind's type while its id and the pair's references are right, so
  // a candidate the pair refers to is of the kind the reference says. Ids
  // are made from what the candidates are.
  std::map<std::string, bool> referencedAsLocal;
  for (auto* pair : allOf<RTCIceCandidatePairStats>(m_objects)) {
    if (pair->local_candidate_id) referencedAsLocal[*pair->local_candidate_id] = true;
    if (pair->remote_candidate_id) referencedAsLocal[*pair->remote_candidate_id] = false;
  }
  std::map<std::string, std::string> renamed;
  Objects moved;
  for (auto it = m_objects.begin(); it != m_objects.end();) {
    auto* candidate = dynamic_cast<RTCIceCandidateStats*>(it->second.get());
    if (candidate == nullptr || m_coveredTransports.count(candidate->transport_id.value_or("")) != 0) {
      ++it;
      continue;
    }
    const auto reference = referencedAsLocal.find(it->first);
    const bool local = reference != referencedAsLocal.end()
                           ? reference->second
                           : dynamic_cast<RTCLocalIceCandidateStats*>(candidate) != nullptr;
    std::string id = it->first;
    if (candidate->transport_id && candidate->address && candidate->port && candidate->protocol) {
      id = candidateId(local, *candidate->transport_id, *candidate->address, *candidate->port, *candidate->protocol);
    }
    renamed[it->first] = id;
    std::unique_ptr<RTCIceCandidateStats> copy;
    if (local) {
      copy = std::make_unique<RTCLocalIceCandidateStats>(id, m_timestamp);
    } else {
      copy = std::make_unique<RTCRemoteIceCandidateStats>(id, m_timestamp);
    }
    copyCandidate(*candidate, *copy);
    moved[id] = std::move(copy);
    it = m_objects.erase(it);
  }
  for (auto& [id, object] : moved) m_objects[id] = std::move(object);

  for (auto* pair : allOf<RTCIceCandidatePairStats>(m_objects)) {
    for (auto* end : {&pair->local_candidate_id, &pair->remote_candidate_id}) {
      if (!end->is_defined()) continue;
      if (const auto it = renamed.find(**end); it != renamed.end()) *end = it->second;
    }
    if (!pair->transport_id) {
      for (auto* transport : allOf<RTCTransportStats>(m_objects)) {
        if (transport->selected_candidate_pair_id == pair->id()) pair->transport_id = transport->id();
      }
    }
  }
}

void ReportBuilder::fillRoundTripTimes() {
  // Without STUN round trips from libnice, a pair's round trip is RTCP's:
  // what the far end's receiver reports (and our sender reports) measured on
  // the same transport.
  for (auto* pair : allOf<RTCIceCandidatePairStats>(m_objects)) {
    if (pair->current_round_trip_time) continue;
    const std::string transportId = pair->transport_id.value_or("");
    double sum = 0;
    int samples = 0;
    for (auto* remote : allOf<RTCRemoteInboundRtpStreamStats>(m_objects)) {
      if (remote->round_trip_time && remote->transport_id.value_or("") == transportId) {
        sum += *remote->round_trip_time;
        ++samples;
      }
    }
    for (auto* remote : allOf<RTCRemoteOutboundRtpStreamStats>(m_objects)) {
      if (remote->round_trip_time && remote->transport_id.value_or("") == transportId) {
        sum += *remote->round_trip_time;
        ++samples;
      }
    }
    if (samples > 0) pair->current_round_trip_time = sum / samples;
  }
}

void ReportBuilder::addDataChannels() {
  if (!m_sources.dataChannels) return;
  for (auto it = m_objects.begin(); it != m_objects.end();) {
    it = dynamic_cast<const RTCDataChannelStats*>(it->second.get()) != nullptr ? m_objects.erase(it) : std::next(it);
  }
  uint32_t opened = 0;
  uint32_t closed = 0;
  const auto& channels = *m_sources.dataChannels;
  for (size_t i = 0; i < channels.size(); ++i) {
    const StatsSources::DataChannel& channel = channels[i];
    auto& stats = make<RTCDataChannelStats>("data-channel_" + std::to_string(i));
    stats.label = channel.label;
    stats.protocol = channel.protocol;
    if (channel.id >= 0) stats.data_channel_identifier = channel.id;
    stats.state = channel.state;
    stats.messages_sent = channel.messagesSent;
    stats.bytes_sent = channel.bytesSent;
    stats.messages_received = channel.messagesReceived;
    stats.bytes_received = channel.bytesReceived;
    if (channel.wasOpened) {
      ++opened;
      if (channel.state == "closing" || channel.state == "closed") ++closed;
    }
  }
  // webrtcbin 1.22 counts no channel at all; ours replace its counts.
  RTCPeerConnectionStats* pc = nullptr;
  for (auto* existing : allOf<RTCPeerConnectionStats>(m_objects)) pc = existing;
  if (pc == nullptr) pc = &make<RTCPeerConnectionStats>(kPeerConnectionId);
  pc->data_channels_opened = opened;
  pc->data_channels_closed = closed;
}

void ReportBuilder::dropDanglingReferences() {
  // Codecs nobody uses are left out.
  std::set<std::string> usedCodecs;
  for (auto* stream : allOf<RTCRtpStreamStats>(m_objects)) {
    if (stream->codec_id) usedCodecs.insert(*stream->codec_id);
  }
  for (auto it = m_objects.begin(); it != m_objects.end();) {
    const bool unused = dynamic_cast<const RTCCodecStats*>(it->second.get()) != nullptr && usedCodecs.count(it->first) == 0;
    it = unused ? m_objects.erase(it) : std::next(it);
  }
  auto keep = [this](RTCStatsMember<std::string>& id) {
    if (id.is_defined() && m_objects.count(*id) == 0) id = std::nullopt;
  };
  for (auto* stream : allOf<RTCRtpStreamStats>(m_objects)) {
    keep(stream->transport_id);
    keep(stream->codec_id);
    keep(stream->track_id);
  }
  for (auto* in : allOf<RTCInboundRtpStreamStats>(m_objects)) keep(in->remote_id);
  for (auto* out : allOf<RTCOutboundRtpStreamStats>(m_objects)) {
    keep(out->remote_id);
    keep(out->media_source_id);
  }
  for (auto* remote : allOf<RTCRemoteInboundRtpStreamStats>(m_objects)) keep(remote->local_id);
  for (auto* remote : allOf<RTCRemoteOutboundRtpStreamStats>(m_objects)) keep(remote->local_id);
  for (auto* codec : allOf<RTCCodecStats>(m_objects)) keep(codec->transport_id);
  for (auto* track : allOf<RTCMediaStreamTrackStats>(m_objects)) keep(track->media_source_id);
  for (auto* candidate : allOf<RTCIceCandidateStats>(m_objects)) keep(candidate->transport_id);
  for (auto* pair : allOf<RTCIceCandidatePairStats>(m_objects)) {
    keep(pair->transport_id);
    keep(pair->local_candidate_id);
    keep(pair->remote_candidate_id);
  }
  for (auto* transport : allOf<RTCTransportStats>(m_objects)) {
    keep(transport->selected_candidate_pair_id);
    keep(transport->local_certificate_id);
    keep(transport->remote_certificate_id);
    keep(transport->rtcp_transport_stats_id);
  }
  for (auto* certificate : allOf<RTCCertificateStats>(m_objects)) keep(certificate->issuer_certificate_id);
}

rtc::scoped_refptr<const RTCStatsReport> ReportBuilder::finish() {
  auto report = RTCStatsReport::Create(m_timestamp);
  for (auto& [id, object] : m_objects) report->AddStats(std::move(object));
  m_objects.clear();
  return report;
}

}  // namespace

rtc::scoped_refptr<const RTCStatsReport> WebrtcbinStats::BuildReport(const GstStructure* reply, Timestamp timestamp,
                                                                     const StatsSources& sources) {
  ReportBuilder builder(timestamp, sources);
  builder.readReply(reply);
  builder.addStreamsFromMediaCounters();
  builder.dropRtcpOnlySources();
  builder.addTransports();
  builder.attributeStreams();
  builder.mergeMediaCounters();
  builder.addTracksAndSources();
  builder.repairWebrtcbinCandidates();
  builder.fillRoundTripTimes();
  builder.addDataChannels();
  builder.dropDanglingReferences();
  return builder.finish();
}

StatsSources WebrtcbinStats::GatherSources(GstElement* webrtcbin, const SessionDescriptionInterface* local,
                                           const SessionDescriptionInterface* remote,
                                           const std::vector<rtc::scoped_refptr<DataChannel>>& channels,
                                           std::vector<webrtc_engine::MediaStreamCounters> media) {
  StatsSources sources;
  if (local != nullptr) local->ToString(&sources.localDescription);
  if (remote != nullptr) remote->ToString(&sources.remoteDescription);
  TransportStatsCollector::Watch(webrtcbin);
  sources.transports = TransportStatsCollector::Collect(webrtcbin);
  std::vector<StatsSources::DataChannel> described;
  for (const auto& channel : channels) {
    StatsSources::DataChannel entry;
    entry.label = channel->label();
    entry.protocol = channel->protocol();
    entry.id = channel->id();
    entry.state = DataChannelInterface::DataStateString(channel->state());
    entry.wasOpened = channel->WasOpened();
    entry.messagesSent = channel->messages_sent();
    entry.bytesSent = channel->bytes_sent();
    entry.messagesReceived = channel->messages_received();
    entry.bytesReceived = channel->bytes_received();
    described.push_back(std::move(entry));
  }
  sources.dataChannels = std::move(described);
  sources.media = std::move(media);
  return sources;
}

}  // namespace webrtc
