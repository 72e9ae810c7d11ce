#include "peer_connection/transport_stats_collector.h"

#include <gst/webrtc/nice/nicetransport.h>
#include <gst/webrtc/webrtc.h>
#include <nice/agent.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <string>
#include <utility>

namespace webrtc {

namespace {

// Bytes and packets through one pad; owned by the pad's qdata.
struct Traffic {
  std::atomic<uint64_t> bytes{0};
  std::atomic<uint64_t> packets{0};
};

GQuark trafficQuark() {
  static const GQuark quark = g_quark_from_static_string("webrtc-engine-stats-traffic");
  return quark;
}

GstPadProbeReturn countTraffic(GstPad*, GstPadProbeInfo* info, gpointer data) {
  auto* traffic = static_cast<Traffic*>(data);
  if ((info->type & GST_PAD_PROBE_TYPE_BUFFER) != 0) {
    if (GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info)) {
      traffic->bytes += gst_buffer_get_size(buffer);
      traffic->packets += 1;
    }
  } else if ((info->type & GST_PAD_PROBE_TYPE_BUFFER_LIST) != 0) {
    if (GstBufferList* list = GST_PAD_PROBE_INFO_BUFFER_LIST(info)) {
      traffic->bytes += gst_buffer_list_calculate_size(list);
      traffic->packets += gst_buffer_list_length(list);
    }
  }
  return GST_PAD_PROBE_OK;
}

GstPad* padOf(GstElement* element, const char* name) {
  return element != nullptr ? gst_element_get_static_pad(element, name) : nullptr;
}

void countOn(GstElement* element, const char* padName) {
  GstPad* pad = padOf(element, padName);
  if (pad == nullptr) return;
  // One probe per pad however many requests race here.
  Traffic* traffic = nullptr;
  GST_OBJECT_LOCK(pad);
  if (g_object_get_qdata(G_OBJECT(pad), trafficQuark()) == nullptr) {
    traffic = new Traffic;
    g_object_set_qdata_full(G_OBJECT(pad), trafficQuark(), traffic,
                            [](gpointer data) { delete static_cast<Traffic*>(data); });
  }
  GST_OBJECT_UNLOCK(pad);
  if (traffic != nullptr) {
    gst_pad_add_probe(pad, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
                      &countTraffic, traffic, nullptr);
  }
  gst_object_unref(pad);
}

// What a pad counted, or nullopt when nobody counts there.
std::optional<std::pair<uint64_t, uint64_t>> trafficOf(GstElement* element, const char* padName) {
  GstPad* pad = padOf(element, padName);
  if (pad == nullptr) return std::nullopt;
  std::optional<std::pair<uint64_t, uint64_t>> counted;
  GST_OBJECT_LOCK(pad);
  if (const auto* traffic = static_cast<const Traffic*>(g_object_get_qdata(G_OBJECT(pad), trafficQuark()))) {
    counted = std::make_pair(traffic->bytes.load(), traffic->packets.load());
  }
  GST_OBJECT_UNLOCK(pad);
  gst_object_unref(pad);
  return counted;
}

GObject* objectProperty(gpointer object, const char* name) {
  GObject* value = nullptr;
  if (object != nullptr && g_object_class_find_property(G_OBJECT_GET_CLASS(object), name) != nullptr) {
    g_object_get(object, name, &value, nullptr);
  }
  return value;
}

std::optional<std::string> stringProperty(gpointer object, const char* name) {
  gchar* value = nullptr;
  g_object_get(object, name, &value, nullptr);
  if (value == nullptr) return std::nullopt;
  std::string text = value;
  g_free(value);
  if (text.empty()) return std::nullopt;
  return text;
}

// The DTLS transports in use, each once (new references).
std::vector<GObject*> dtlsTransports(GstElement* webrtcbin) {
  std::vector<GObject*> found;
  auto add = [&found](GObject* dtls) {
    if (dtls == nullptr) return;
    if (std::find(found.begin(), found.end(), dtls) != found.end()) {
      g_object_unref(dtls);
    } else {
      found.push_back(dtls);
    }
  };
  if (GObject* sctp = objectProperty(webrtcbin, "sctp-transport")) {
    add(objectProperty(sctp, "transport"));
    g_object_unref(sctp);
  }
  GArray* transceivers = nullptr;
  g_signal_emit_by_name(webrtcbin, "get-transceivers", &transceivers);
  for (guint i = 0; transceivers != nullptr && i < transceivers->len; ++i) {
    GObject* transceiver = g_array_index(transceivers, GObject*, i);
    for (const char* side : {"sender", "receiver"}) {
      if (GObject* end = objectProperty(transceiver, side)) {
        add(objectProperty(end, "transport"));
        g_object_unref(end);
      }
    }
  }
  if (transceivers != nullptr) g_array_unref(transceivers);
  return found;
}

// The ICE transports under the DTLS ones (new references).
std::vector<GstWebRTCICETransport*> iceTransports(GstElement* webrtcbin) {
  std::vector<GstWebRTCICETransport*> found;
  for (GObject* dtls : dtlsTransports(webrtcbin)) {
    GObject* ice = objectProperty(dtls, "transport");
    if (ice != nullptr && GST_IS_WEBRTC_ICE_TRANSPORT(ice)) {
      found.push_back(GST_WEBRTC_ICE_TRANSPORT(ice));
    } else if (ice != nullptr) {
      g_object_unref(ice);
    }
    g_object_unref(dtls);
  }
  return found;
}

const char* dtlsStateText(int state) {
  switch (state) {
    case GST_WEBRTC_DTLS_TRANSPORT_STATE_CLOSED:
      return "closed";
    case GST_WEBRTC_DTLS_TRANSPORT_STATE_FAILED:
      return "failed";
    case GST_WEBRTC_DTLS_TRANSPORT_STATE_CONNECTING:
      return "connecting";
    case GST_WEBRTC_DTLS_TRANSPORT_STATE_CONNECTED:
      return "connected";
    default:
      return "new";
  }
}

const char* iceStateText(int state) {
  switch (state) {
    case GST_WEBRTC_ICE_CONNECTION_STATE_CHECKING:
      return "checking";
    case GST_WEBRTC_ICE_CONNECTION_STATE_CONNECTED:
      return "connected";
    case GST_WEBRTC_ICE_CONNECTION_STATE_COMPLETED:
      return "completed";
    case GST_WEBRTC_ICE_CONNECTION_STATE_FAILED:
      return "failed";
    case GST_WEBRTC_ICE_CONNECTION_STATE_DISCONNECTED:
      return "disconnected";
    case GST_WEBRTC_ICE_CONNECTION_STATE_CLOSED:
      return "closed";
    default:
      return "new";
  }
}

StatsSources::Candidate candidateOf(const NiceCandidate& nice) {
  StatsSources::Candidate candidate;
  gchar address[NICE_ADDRESS_STRING_LEN] = {};
  nice_address_to_string(&nice.addr, address);
  candidate.address = address;
  candidate.port = static_cast<int>(nice_address_get_port(&nice.addr));
  candidate.protocol = nice.transport == NICE_CANDIDATE_TRANSPORT_UDP ? "udp" : "tcp";
  switch (nice.transport) {
    case NICE_CANDIDATE_TRANSPORT_TCP_ACTIVE:
      candidate.tcpType = "active";
      break;
    case NICE_CANDIDATE_TRANSPORT_TCP_PASSIVE:
      candidate.tcpType = "passive";
      break;
    case NICE_CANDIDATE_TRANSPORT_TCP_SO:
      candidate.tcpType = "so";
      break;
    default:
      break;
  }
  switch (nice.type) {
    case NICE_CANDIDATE_TYPE_SERVER_REFLEXIVE:
      candidate.type = "srflx";
      break;
    case NICE_CANDIDATE_TYPE_PEER_REFLEXIVE:
      candidate.type = "prflx";
      break;
    case NICE_CANDIDATE_TYPE_RELAYED:
      candidate.type = "relay";
      break;
    default:
      candidate.type = "host";
      break;
  }
  candidate.priority = nice.priority;
  candidate.foundation = nice.foundation;
  if (nice.type != NICE_CANDIDATE_TYPE_HOST && !nice_address_equal(&nice.addr, &nice.base_addr) &&
      nice_address_is_valid(&nice.base_addr)) {
    gchar related[NICE_ADDRESS_STRING_LEN] = {};
    nice_address_to_string(&nice.base_addr, related);
    candidate.relatedAddress = related;
    candidate.relatedPort = static_cast<int>(nice_address_get_port(&nice.base_addr));
  }
  return candidate;
}

std::vector<StatsSources::Candidate> candidatesOf(GSList* list) {
  std::vector<StatsSources::Candidate> candidates;
  for (GSList* it = list; it != nullptr; it = it->next) {
    candidates.push_back(candidateOf(*static_cast<NiceCandidate*>(it->data)));
  }
  g_slist_free_full(list, reinterpret_cast<GDestroyNotify>(&nice_candidate_free));
  return candidates;
}

// RFC 8445 section 6.1.2.3, G being the controlling agent's priority.
uint64_t pairPriority(uint32_t local, uint32_t remote, bool controlling) {
  const uint64_t g = controlling ? local : remote;
  const uint64_t d = controlling ? remote : local;
  return (uint64_t{1} << 32) * std::min(g, d) + 2 * std::max(g, d) + (g > d ? 1 : 0);
}

// libnice's stream of an ICE transport, 0 when it is not libnice's.
guint niceStreamOf(GstWebRTCICETransport* ice) {
  const GType niceTransport = g_type_from_name("GstWebRTCNiceTransport");
  if (niceTransport == 0 || !g_type_is_a(G_OBJECT_TYPE(ice), niceTransport)) return 0;
  // Checked above; the cast macro would tie us to libgstwebrtcnice.
  const auto* nice = reinterpret_cast<const GstWebRTCNiceTransport*>(ice);
  return nice->stream != nullptr ? reinterpret_cast<const GstWebRTCICEStream*>(nice->stream)->stream_id : 0;
}

void readIceSide(NiceAgent* agent, guint stream, guint component, StatsSources::Transport& transport) {
  gboolean controlling = FALSE;
  g_object_get(agent, "controlling-mode", &controlling, nullptr);
  transport.iceRole = controlling ? "controlling" : "controlled";
  gchar* ufrag = nullptr;
  gchar* pwd = nullptr;
  if (nice_agent_get_local_credentials(agent, stream, &ufrag, &pwd) && ufrag != nullptr) {
    transport.iceLocalUsernameFragment = ufrag;
  }
  g_free(ufrag);
  g_free(pwd);

  transport.localCandidates = candidatesOf(nice_agent_get_local_candidates(agent, stream, component));
  transport.remoteCandidates = candidatesOf(nice_agent_get_remote_candidates(agent, stream, component));

  NiceCandidate* local = nullptr;
  NiceCandidate* remote = nullptr;
  const bool selected = nice_agent_get_selected_pair(agent, stream, component, &local, &remote) && local != nullptr &&
                        remote != nullptr;
  if (selected) {
    transport.selectedLocal = candidateOf(*local);
    transport.selectedRemote = candidateOf(*remote);
    transport.pairPriority = pairPriority(local->priority, remote->priority, controlling);
  }
  switch (nice_agent_get_component_state(agent, stream, component)) {
    case NICE_COMPONENT_STATE_CONNECTED:
    case NICE_COMPONENT_STATE_READY:
      transport.pairState = selected ? "succeeded" : "in-progress";
      break;
    case NICE_COMPONENT_STATE_CONNECTING:
      transport.pairState = "in-progress";
      break;
    case NICE_COMPONENT_STATE_FAILED:
      transport.pairState = "failed";
      break;
    default:
      transport.pairState = "waiting";
      break;
  }
}

// The profile the DTLS handshake chose for SRTP, read off the DTLS encoder
// next to the transport's ICE sink.
std::optional<std::string> srtpCipherOf(GstWebRTCICETransport* ice) {
  GstObject* bin = ice->sink != nullptr ? gst_object_get_parent(GST_OBJECT(ice->sink)) : nullptr;
  if (bin == nullptr || !GST_IS_BIN(bin)) {
    if (bin != nullptr) gst_object_unref(bin);
    return std::nullopt;
  }
  guint cipher = 0;
  guint auth = 0;
  GstIterator* it = gst_bin_iterate_recurse(GST_BIN(bin));
  GValue item = G_VALUE_INIT;
  while (gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
    auto* element = GST_ELEMENT(g_value_get_object(&item));
    GstElementFactory* factory = gst_element_get_factory(element);
    if (factory != nullptr && g_str_equal(GST_OBJECT_NAME(factory), "dtlsenc")) {
      g_object_get(element, "srtp-cipher", &cipher, "srtp-auth", &auth, nullptr);
    }
    g_value_reset(&item);
  }
  g_value_unset(&item);
  gst_iterator_free(it);
  gst_object_unref(bin);
  // GstDtlsSrtpCipher 1 is AES-128 in counter mode; GstDtlsSrtpAuth 1 and 2
  // are the 32- and 80-bit HMAC-SHA1 tags.
  if (cipher != 1) return std::nullopt;
  if (auth == 1) return "AES_CM_128_HMAC_SHA1_32";
  if (auth == 2) return "AES_CM_128_HMAC_SHA1_80";
  return std::nullopt;
}

}  // namespace

void TransportStatsCollector::Watch(GstElement* webrtcbin) {
  if (webrtcbin == nullptr) return;
  for (GstWebRTCICETransport* ice : iceTransports(webrtcbin)) {
    countOn(ice->sink, "sink");
    countOn(ice->src, "src");
    gst_object_unref(ice);
  }
}

std::vector<StatsSources::Transport> TransportStatsCollector::Collect(GstElement* webrtcbin) {
  std::vector<StatsSources::Transport> transports;
  if (webrtcbin == nullptr) return transports;
  GObject* iceAgent = objectProperty(webrtcbin, "ice-agent");
  auto* agent = reinterpret_cast<NiceAgent*>(objectProperty(iceAgent, "agent"));

  for (GObject* dtls : dtlsTransports(webrtcbin)) {
    StatsSources::Transport transport;
    transport.dtlsName = GST_OBJECT_NAME(dtls);
    GstWebRTCDTLSTransportState dtlsState = GST_WEBRTC_DTLS_TRANSPORT_STATE_NEW;
    gboolean client = FALSE;
    g_object_get(dtls, "state", &dtlsState, "client", &client, nullptr);
    transport.dtlsState = dtlsStateText(dtlsState);
    if (dtlsState == GST_WEBRTC_DTLS_TRANSPORT_STATE_CONNECTED) transport.dtlsRole = client ? "client" : "server";
    transport.localCertificatePem = stringProperty(dtls, "certificate");
    transport.remoteCertificatePem = stringProperty(dtls, "remote-certificate");

    GObject* iceObject = objectProperty(dtls, "transport");
    if (iceObject != nullptr && GST_IS_WEBRTC_ICE_TRANSPORT(iceObject)) {
      auto* ice = GST_WEBRTC_ICE_TRANSPORT(iceObject);
      transport.iceName = GST_OBJECT_NAME(ice);
      GstWebRTCICEConnectionState iceState = GST_WEBRTC_ICE_CONNECTION_STATE_NEW;
      g_object_get(ice, "state", &iceState, nullptr);
      transport.iceState = iceStateText(iceState);
      const guint stream = niceStreamOf(ice);
      const guint component = ice->component == GST_WEBRTC_ICE_COMPONENT_RTCP ? 2 : 1;
      if (agent != nullptr && stream != 0) readIceSide(agent, stream, component, transport);
      if (auto sent = trafficOf(ice->sink, "sink")) {
        transport.bytesSent = sent->first;
        transport.packetsSent = sent->second;
      }
      if (auto received = trafficOf(ice->src, "src")) {
        transport.bytesReceived = received->first;
        transport.packetsReceived = received->second;
      }
      transport.srtpCipher = srtpCipherOf(ice);
    }
    if (iceObject != nullptr) g_object_unref(iceObject);
    g_object_unref(dtls);
    transports.push_back(std::move(transport));
  }
  if (agent != nullptr) g_object_unref(agent);
  if (iceAgent != nullptr) g_object_unref(iceAgent);
  return transports;
}

}  // namespace webrtc
