#include "peer_connection/peer_connection.h"

#include <gst/sdp/sdp.h>
#include <gst/webrtc/sctptransport.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <random>
#include <thread>
#include <utility>

#include "api/make_ref_counted.h"
#include "gst/gst_runtime.h"
#include "gst/ice_agent_setup.h"
#include "media/rtp_transceiver.h"
#include "peer_connection/candidate_attribute.h"
#include "peer_connection/ice_server_urls.h"
#include "peer_connection/jsep_ice_candidate.h"
#include "peer_connection/transport_stats_collector.h"
#include "peer_connection/webrtcbin_stats.h"
#include "rtc_base/thread.h"

namespace webrtc {

namespace {

using SignalingState = PeerConnectionInterface::SignalingState;

// A completion shared by a step and its abort path; whichever comes first
// calls it, the other finds it spent.
template <class... Args>
class Once {
public:
  explicit Once(absl::AnyInvocable<void(Args...) &&> fn)
      : m_fn(std::make_shared<absl::AnyInvocable<void(Args...) &&>>(std::move(fn))) {}

  void operator()(Args... args) const {
    if (!*m_fn) return;
    absl::AnyInvocable<void(Args...) &&> fn = std::move(*m_fn);
    *m_fn = nullptr;
    std::move(fn)(std::forward<Args>(args)...);
  }

private:
  std::shared_ptr<absl::AnyInvocable<void(Args...) &&>> m_fn;
};

struct PromiseContext {
  std::shared_ptr<void> link;  // the peer connection's Link
  rtc::Thread* thread;
  uint64_t id;
  const char* field;  // the reply's description field, "" for none
  bool stats;
};

RTCError closedError() { return RTCError(RTCErrorType::INVALID_STATE, "The peer connection is closed"); }

GstWebRTCSDPType toGst(SdpType type) {
  switch (type) {
    case SdpType::kOffer:
      return GST_WEBRTC_SDP_TYPE_OFFER;
    case SdpType::kPrAnswer:
      return GST_WEBRTC_SDP_TYPE_PRANSWER;
    case SdpType::kAnswer:
      return GST_WEBRTC_SDP_TYPE_ANSWER;
    case SdpType::kRollback:
      return GST_WEBRTC_SDP_TYPE_ROLLBACK;
  }
  return GST_WEBRTC_SDP_TYPE_OFFER;
}

const char* describe(bool local, SdpType type) {
  if (type == SdpType::kRollback) return local ? "local rollback" : "remote rollback";
  if (type == SdpType::kOffer) return local ? "local offer" : "remote offer";
  if (type == SdpType::kAnswer) return local ? "local answer" : "remote answer";
  return local ? "local pranswer" : "remote pranswer";
}

// The state after applying a description, or nullopt when JSEP does not
// allow it in `state`.
std::optional<SignalingState> nextState(SignalingState state, bool local, SdpType type) {
  using PCI = PeerConnectionInterface;
  switch (type) {
    case SdpType::kOffer:
      if (local && (state == PCI::kStable || state == PCI::kHaveLocalOffer)) return PCI::kHaveLocalOffer;
      if (!local && (state == PCI::kStable || state == PCI::kHaveRemoteOffer)) return PCI::kHaveRemoteOffer;
      return std::nullopt;
    case SdpType::kAnswer:
    case SdpType::kPrAnswer: {
      const bool answerable = local ? (state == PCI::kHaveRemoteOffer || state == PCI::kHaveLocalPrAnswer)
                                    : (state == PCI::kHaveLocalOffer || state == PCI::kHaveRemotePrAnswer);
      if (!answerable) return std::nullopt;
      if (type == SdpType::kAnswer) return PCI::kStable;
      return local ? PCI::kHaveLocalPrAnswer : PCI::kHaveRemotePrAnswer;
    }
    case SdpType::kRollback:
      if (local ? state == PCI::kHaveLocalOffer : state == PCI::kHaveRemoteOffer) return PCI::kStable;
      return std::nullopt;
  }
  return std::nullopt;
}

std::string randomIceString(size_t length) {
  static constexpr char kIceChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  thread_local std::mt19937 generator{std::random_device{}()};
  std::uniform_int_distribution<size_t> pick(0, sizeof(kIceChars) - 2);
  std::string text(length, 'a');
  for (char& c : text) c = kIceChars[pick(generator)];
  return text;
}

const SdpSummary::MediaSection* firstLiveSection(const SdpSummary& summary) {
  for (const auto& section : summary.sections()) {
    if (!section.rejected() && !section.iceUfrag.empty()) return &section;
  }
  return nullptr;
}

PeerConnectionInterface::IceConnectionState aggregateIceStates(const std::vector<int>& states) {
  using PCI = PeerConnectionInterface;
  int counts[GST_WEBRTC_ICE_CONNECTION_STATE_CLOSED + 1] = {};
  for (int state : states) {
    if (state >= 0 && state <= GST_WEBRTC_ICE_CONNECTION_STATE_CLOSED) ++counts[state];
  }
  const int total = static_cast<int>(states.size());
  const int closed = counts[GST_WEBRTC_ICE_CONNECTION_STATE_CLOSED];
  if (counts[GST_WEBRTC_ICE_CONNECTION_STATE_FAILED] > 0) return PCI::kIceConnectionFailed;
  if (counts[GST_WEBRTC_ICE_CONNECTION_STATE_DISCONNECTED] > 0) return PCI::kIceConnectionDisconnected;
  if (counts[GST_WEBRTC_ICE_CONNECTION_STATE_NEW] + closed == total) return PCI::kIceConnectionNew;
  if (counts[GST_WEBRTC_ICE_CONNECTION_STATE_NEW] + counts[GST_WEBRTC_ICE_CONNECTION_STATE_CHECKING] > 0) {
    return PCI::kIceConnectionChecking;
  }
  if (counts[GST_WEBRTC_ICE_CONNECTION_STATE_COMPLETED] + closed == total) return PCI::kIceConnectionCompleted;
  return PCI::kIceConnectionConnected;
}

GObject* objectProperty(gpointer object, const char* name) {
  GObject* value = nullptr;
  g_object_get(object, name, &value, nullptr);
  return value;
}

// The ICE transport under a DTLS transport; a new reference or null.
GObject* iceTransportOf(GObject* dtls) {
  return dtls != nullptr ? objectProperty(dtls, "transport") : nullptr;
}

}  // namespace

template <class F>
auto PeerConnection::onSignaling(F&& f) const {
  return m_signalingThread->BlockingCall(std::forward<F>(f));
}

// ---------------------------------------------------------------------------
// Creation and teardown

RTCErrorOr<rtc::scoped_refptr<PeerConnectionInterface>> PeerConnection::Create(const Environment& environment,
                                                                              const RTCConfiguration& configuration,
                                                                              PeerConnectionObserver* observer) {
  if (observer == nullptr) return RTCError(RTCErrorType::INVALID_PARAMETER, "The peer connection needs an observer");
  if (configuration.sdp_semantics != SdpSemantics::kUnifiedPlan) {
    return RTCError(RTCErrorType::UNSUPPORTED_PARAMETER, "Only Unified Plan is supported");
  }
  rtc::scoped_refptr<PeerConnection> pc(new PeerConnection(environment, configuration, observer));
  RTCError error = pc->initialize(environment.media);
  if (!error.ok()) return error;
  return rtc::scoped_refptr<PeerConnectionInterface>(pc);
}

PeerConnection::PeerConnection(const Environment& environment, const RTCConfiguration& configuration,
                               PeerConnectionObserver* observer)
    : m_signalingThread(environment.signalingThread),
      m_networkIgnoreMask(environment.networkIgnoreMask),
      m_observerOwner(environment.observerOwner),
      m_observer(observer),
      m_link(std::make_shared<Link>()),
      m_configuration(configuration) {
  m_link->pc = this;
}

PeerConnection::~PeerConnection() {
  try {
    m_signalingThread->BlockingCall([this] { teardown(false); });
  } catch (const std::exception&) {
    // The signaling thread is gone already; nothing else runs our tasks.
    teardown(false);
  }
}

RTCError PeerConnection::initialize(PeerConnectionMedia::Dependencies media) {
  static std::atomic<unsigned> counter{0};
  const std::string name = "peer-connection-" + std::to_string(counter++);
  GstElement* pipeline = gst_pipeline_new(name.c_str());
  gst_object_ref_sink(pipeline);
  m_pipeline = gst::GObjectPtr<GstElement>::adopt(pipeline);
  m_webrtcbin = gst_element_factory_make("webrtcbin", "webrtcbin");
  if (m_webrtcbin == nullptr) return RTCError(RTCErrorType::INTERNAL_ERROR, "webrtcbin is not installed");
  gst_bin_add(GST_BIN(pipeline), m_webrtcbin);

  RTCError error = applyConfiguration(m_configuration, true);
  if (!error.ok()) return error;
  const bool tcp = m_configuration.tcp_candidate_policy == kTcpCandidatePolicyEnabled;
  if (!gst::IceAgentSetup::Apply(m_webrtcbin, m_networkIgnoreMask, tcp)) {
    return RTCError(RTCErrorType::INTERNAL_ERROR, "The ICE agent refused a local address");
  }

  media.signalingThread = m_signalingThread;
  media.observer = m_observer;
  media.maxVideoPacketSize = m_configuration.media_config.video.max_packet_size;
  m_media = std::make_unique<PeerConnectionMedia>(pipeline, m_webrtcbin, std::move(media));
  connect(m_webrtcbin, "on-ice-candidate", G_CALLBACK(&PeerConnection::onIceCandidate));
  connect(m_webrtcbin, "on-negotiation-needed", G_CALLBACK(&PeerConnection::onNegotiationNeeded));
  connect(m_webrtcbin, "on-data-channel", G_CALLBACK(&PeerConnection::onDataChannel));
  connect(m_webrtcbin, "notify::connection-state", G_CALLBACK(&PeerConnection::onConnectionState));
  connect(m_webrtcbin, "notify::ice-gathering-state", G_CALLBACK(&PeerConnection::onGatheringState));
  // Straight to the media side on the streaming thread; it lives until the
  // pipeline has stopped.
  m_handlers.push_back(
      g_signal_connect(m_webrtcbin, "pad-added", G_CALLBACK(&PeerConnection::onPadAdded), m_media.get()));

  m_busWatch = std::make_unique<gst::BusWatch>(pipeline, [](const gst::BusWatch::Problem& problem) {
    GST_WARNING("%s from %s: %s (%s)", problem.error ? "error" : "warning", problem.source.c_str(),
                problem.message.c_str(), problem.debug.c_str());
  });
  if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    return RTCError(RTCErrorType::INTERNAL_ERROR, "webrtcbin failed to start");
  }
  return RTCError::OK();
}

RTCError PeerConnection::applyConfiguration(const RTCConfiguration& configuration, bool initial) {
  RTCErrorOr<IceServerUrls::Converted> servers = IceServerUrls::Convert(configuration.servers);
  if (!servers.ok()) return servers.MoveError();
  if (initial) {
    GstWebRTCBundlePolicy bundle = GST_WEBRTC_BUNDLE_POLICY_BALANCED;
    if (configuration.bundle_policy == kBundlePolicyMaxBundle) bundle = GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE;
    if (configuration.bundle_policy == kBundlePolicyMaxCompat) bundle = GST_WEBRTC_BUNDLE_POLICY_MAX_COMPAT;
    g_object_set(m_webrtcbin, "bundle-policy", bundle, nullptr);
  } else {
    // webrtcbin can add TURN servers but never forget one.
    RTCErrorOr<IceServerUrls::Converted> current = IceServerUrls::Convert(m_configuration.servers);
    const auto& before = current.value().turn;
    const auto& after = servers.value().turn;
    if (after.size() < before.size() || !std::equal(before.begin(), before.end(), after.begin())) {
      return RTCError(RTCErrorType::UNSUPPORTED_OPERATION, "TURN servers can only be added, not replaced");
    }
  }
  // webrtcbin has no "no candidates at all"; relay-only without TURN servers
  // comes closest.
  const bool relay = configuration.type == kRelay || configuration.type == kNone;
  g_object_set(m_webrtcbin, "ice-transport-policy",
               relay ? GST_WEBRTC_ICE_TRANSPORT_POLICY_RELAY : GST_WEBRTC_ICE_TRANSPORT_POLICY_ALL, nullptr);
  const std::string& stun = servers.value().stun;
  g_object_set(m_webrtcbin, "stun-server", stun.empty() ? nullptr : stun.c_str(), nullptr);
  size_t known = 0;
  if (!initial) known = IceServerUrls::Convert(m_configuration.servers).value().turn.size();
  const auto& turn = servers.value().turn;
  for (size_t i = known; i < turn.size(); ++i) {
    gboolean added = FALSE;
    g_signal_emit_by_name(m_webrtcbin, "add-turn-server", turn[i].c_str(), &added);
    if (!added) return RTCError(RTCErrorType::INVALID_PARAMETER, "webrtcbin refused a TURN server");
  }
  return RTCError::OK();
}

void PeerConnection::teardown(bool notify) {
  if (m_closed) return;
  m_closed = true;
  m_operations.AbortAll(closedError());
  m_onReply = nullptr;

  if (m_webrtcbin != nullptr) {
    // Closing the channels first lets the far side see them close; the
    // stream resets need a moment on an established association.
    for (const auto& channel : m_dataChannels) channel->StartClosing();
    if (m_connectionState == PeerConnectionState::kConnected && !m_dataChannels.empty()) {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
      auto allClosed = [this] {
        return std::all_of(m_dataChannels.begin(), m_dataChannels.end(),
                           [](const auto& channel) { return channel->FinishedClosing(); });
      };
      while (!allClosed() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    }
    for (gulong handler : m_handlers) g_signal_handler_disconnect(m_webrtcbin, handler);
    m_handlers.clear();
    for (IceTransport& ice : m_iceTransports) g_signal_handler_disconnect(ice.transport.get(), ice.handler);
    m_iceTransports.clear();
  }
  m_link->pc = nullptr;
  if (m_pipeline) gst_element_set_state(m_pipeline.get(), GST_STATE_NULL);
  if (m_media) {
    m_media->Close();
    // webrtcbin's transceivers hold its transports: the DTLS and ICE elements
    // and the threads behind them. Held past this point by the application's
    // transceivers, they would be disposed later on whatever thread drops
    // the last one, racing the DTLS connection's own clock thread.
    for (const auto& transceiver : m_media->GetTransceivers()) {
      static_cast<webrtc_engine::RtpTransceiver*>(transceiver.get())->release();
    }
  }
  for (const auto& channel : m_dataChannels) channel->Detach(notify);
  m_dataChannels.clear();
  m_busWatch.reset();
  m_webrtcbin = nullptr;
  m_pipeline.reset();

  for (auto& [id, callback] : m_statsCallbacks) {
    postToSignaling([callback = callback] {
      callback->OnStatsDelivered(WebrtcbinStats::BuildReport(nullptr, Timestamp::Micros(g_get_real_time())));
    });
  }
  m_statsCallbacks.clear();

  m_signalingState = kClosed;
  m_iceConnectionState = kIceConnectionClosed;
  m_connectionState = PeerConnectionState::kClosed;
  if (notify) {
    m_observer->OnSignalingChange(kClosed);
    m_observer->OnIceConnectionChange(kIceConnectionClosed);
    m_observer->OnStandardizedIceConnectionChange(kIceConnectionClosed);
    m_observer->OnConnectionChange(PeerConnectionState::kClosed);
  }
  gst::GstRuntime::ReleaseIdleThreads();
}

void PeerConnection::Close() {
  onSignaling([this] {
    // The observer may drop the last reference while it hears the closed
    // states.
    rtc::scoped_refptr<PeerConnection> keep(this);
    teardown(true);
  });
}

// ---------------------------------------------------------------------------
// Plumbing

void PeerConnection::postToSignaling(absl::AnyInvocable<void() &&> task) const {
  m_signalingThread->PostTask(std::move(task));
}

void PeerConnection::connect(gpointer instance, const char* signal, GCallback callback) {
  auto* context = new HandlerContext{m_link, m_signalingThread};
  m_handlers.push_back(g_signal_connect_data(
      instance, signal, callback, context, [](gpointer data, GClosure*) { delete static_cast<HandlerContext*>(data); },
      GConnectFlags(0)));
}

void PeerConnection::post(const HandlerContext* context, absl::AnyInvocable<void(PeerConnection&) &&> task) {
  context->thread->PostTask([link = context->link, task = std::move(task)]() mutable {
    withPeerConnection(*link, std::move(task));
  });
}

void PeerConnection::withPeerConnection(const Link& link, absl::AnyInvocable<void(PeerConnection&) &&> task) {
  PeerConnection* pc = link.pc;
  // A peer connection whose last reference is gone is being torn down on
  // another thread, waiting for this one; leave it alone.
  if (pc == nullptr || !pc->tryAddRef()) return;
  std::move(task)(*pc);
  pc->Release();
}

bool PeerConnection::tryAddRef() const {
  int count = m_refCount.load(std::memory_order_relaxed);
  while (count > 0) {
    if (m_refCount.compare_exchange_weak(count, count + 1, std::memory_order_relaxed)) return true;
  }
  return false;
}

void PeerConnection::AddRef() const { m_refCount.fetch_add(1, std::memory_order_relaxed); }

rtc::RefCountReleaseStatus PeerConnection::Release() const {
  if (m_refCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    delete this;
    return rtc::RefCountReleaseStatus::kDroppedLastRef;
  }
  return rtc::RefCountReleaseStatus::kOtherRefsRemained;
}

void PeerConnection::emitWithPromise(const char* signal, gpointer argument, uint64_t id, const char* field) {
  auto* context = new PromiseContext{m_link, m_signalingThread, id, field, field == nullptr};
  GstPromise* promise = gst_promise_new_with_change_func(
      &PeerConnection::onPromiseReply, context, [](gpointer data) { delete static_cast<PromiseContext*>(data); });
  // webrtcbin keeps a reference of its own until it replies.
  g_signal_emit_by_name(m_webrtcbin, signal, argument, promise);
  gst_promise_unref(promise);
}

void PeerConnection::onPromiseReply(GstPromise* promise, gpointer data) {
  const auto* context = static_cast<const PromiseContext*>(data);
  Reply reply;
  const GstPromiseResult result = gst_promise_wait(promise);
  const GstStructure* structure = result == GST_PROMISE_RESULT_REPLIED ? gst_promise_get_reply(promise) : nullptr;
  GError* gerror = nullptr;
  if (result != GST_PROMISE_RESULT_REPLIED) {
    reply.error = "webrtcbin dropped the request";
  } else if (structure != nullptr && gst_structure_has_field(structure, "error")) {
    gst_structure_get(structure, "error", G_TYPE_ERROR, &gerror, nullptr);
    reply.error = gerror != nullptr ? gerror->message : "webrtcbin failed";
    if (gerror != nullptr) g_error_free(gerror);
  } else if (context->stats) {
    reply.ok = true;
    reply.structure = structure != nullptr ? gst_structure_copy(structure) : nullptr;
  } else if (context->field[0] != '\0') {
    GstWebRTCSessionDescription* desc = nullptr;
    if (structure != nullptr) {
      gst_structure_get(structure, context->field, GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &desc, nullptr);
    }
    if (desc == nullptr) {
      reply.error = "webrtcbin replied without a description";
    } else {
      gchar* text = gst_sdp_message_as_text(desc->sdp);
      reply.sdp = text;
      reply.ok = true;
      g_free(text);
      gst_webrtc_session_description_free(desc);
    }
  } else {
    reply.ok = true;
  }

  const uint64_t id = context->id;
  const bool stats = context->stats;
  auto link = std::static_pointer_cast<Link>(context->link);
  GstStructure* owned = std::exchange(reply.structure, nullptr);
  context->thread->PostTask([link, id, stats, owned, reply = std::move(reply)]() mutable {
    reply.structure = owned;
    withPeerConnection(*link, [&](PeerConnection& pc) {
      if (stats) {
        pc.onStatsReply(id, std::move(reply));
      } else {
        pc.onReply(id, std::move(reply));
      }
    });
    if (owned != nullptr) gst_structure_free(owned);
  });
}

void PeerConnection::onReply(uint64_t id, Reply reply) {
  if (!m_operations.IsRunning(id) || !m_onReply) return;
  auto handler = std::exchange(m_onReply, nullptr);
  std::move(handler)(std::move(reply));
}

void PeerConnection::onStatsReply(uint64_t id, Reply reply) {
  const auto it = m_statsCallbacks.find(id);
  if (it == m_statsCallbacks.end()) return;
  rtc::scoped_refptr<RTCStatsCollectorCallback> callback = std::move(it->second);
  m_statsCallbacks.erase(it);
  const StatsSources sources = WebrtcbinStats::GatherSources(
      m_webrtcbin, m_currentLocal ? m_currentLocal.get() : m_pendingLocal.get(),
      m_currentRemote ? m_currentRemote.get() : m_pendingRemote.get(), m_dataChannels,
      WebrtcbinStats::MediaCountersOf(*m_media));
  callback->OnStatsDelivered(
      WebrtcbinStats::BuildReport(reply.structure, Timestamp::Micros(g_get_real_time()), sources));
}

// ---------------------------------------------------------------------------
// webrtcbin's callbacks: read what is needed here, act on the signaling thread

void PeerConnection::onIceCandidate(GstElement*, guint mline, gchar* candidate, gpointer data) {
  std::string text = candidate != nullptr ? candidate : "";
  post(static_cast<HandlerContext*>(data),
       [mline, text = std::move(text)](PeerConnection& pc) { pc.handleLocalCandidate(mline, text); });
}

void PeerConnection::onNegotiationNeeded(GstElement*, gpointer data) {
  post(static_cast<HandlerContext*>(data), [](PeerConnection& pc) { pc.handleNegotiationNeeded(); });
}

void PeerConnection::onDataChannel(GstElement*, GstWebRTCDataChannel* channel, gpointer data) {
  const auto* context = static_cast<HandlerContext*>(data);
  // Wrapped here so that its messages are listened to from the start.
  rtc::scoped_refptr<DataChannel> wrapper = DataChannel::Create(channel, context->thread);
  post(context, [wrapper = std::move(wrapper)](PeerConnection& pc) mutable {
    pc.handleRemoteDataChannel(std::move(wrapper));
  });
}

void PeerConnection::onConnectionState(GObject* object, GParamSpec*, gpointer data) {
  GstWebRTCPeerConnectionState state = GST_WEBRTC_PEER_CONNECTION_STATE_NEW;
  g_object_get(object, "connection-state", &state, nullptr);
  // The numbers of both enumerations follow the W3C order.
  const auto mapped = static_cast<PeerConnectionState>(state);
  post(static_cast<HandlerContext*>(data), [mapped](PeerConnection& pc) { pc.handleConnectionState(mapped); });
}

void PeerConnection::onGatheringState(GObject* object, GParamSpec*, gpointer data) {
  GstWebRTCICEGatheringState state = GST_WEBRTC_ICE_GATHERING_STATE_NEW;
  g_object_get(object, "ice-gathering-state", &state, nullptr);
  const auto mapped = static_cast<IceGatheringState>(state);
  post(static_cast<HandlerContext*>(data), [mapped](PeerConnection& pc) { pc.handleGatheringState(mapped); });
}

void PeerConnection::onIceTransportState(GObject*, GParamSpec*, gpointer data) {
  post(static_cast<HandlerContext*>(data), [](PeerConnection& pc) { pc.updateIceConnectionState(); });
}

void PeerConnection::onPadAdded(GstElement*, GstPad* pad, gpointer data) {
  static_cast<PeerConnectionMedia*>(data)->OnPadAdded(pad);
}

void PeerConnection::handleLocalCandidate(guint mline, const std::string& text) {
  if (m_closed || text.empty()) return;
  const JsepSessionDescription* local = m_pendingLocal ? m_pendingLocal.get() : m_currentLocal.get();
  std::string mid;
  std::string ufrag;
  if (local != nullptr && mline < local->summary().sections().size()) {
    mid = local->summary().sections()[mline].mid;
    ufrag = local->summary().sections()[mline].iceUfrag;
  }
  std::unique_ptr<JsepIceCandidate> parsed = JsepIceCandidate::Parse(mid, static_cast<int>(mline), text, nullptr);
  if (!parsed) {
    GST_WARNING("webrtcbin gathered an unreadable candidate: %s", text.c_str());
    return;
  }
  // The agent leaves the user fragment out; the far side uses it to tell
  // candidates of an old ICE generation apart.
  cricket::Candidate candidate = parsed->candidate();
  candidate.set_username(ufrag);
  const JsepIceCandidate completed(mid, static_cast<int>(mline), candidate);
  m_observer->OnIceCandidate(&completed);
}

void PeerConnection::handleNegotiationNeeded() {
  // webrtcbin asks once per negotiation, at times with nothing to negotiate
  // (at start-up); JSEP asks only in the stable state, once until the next
  // exchange completes.
  if (m_closed || m_signalingState != kStable || m_negotiationNeeded || !needsNegotiation()) return;
  m_negotiationNeeded = true;
  m_observer->OnRenegotiationNeeded();
  m_observer->OnNegotiationNeededEvent(++m_negotiationEventId);
}

bool PeerConnection::needsNegotiation() const {
  if (m_iceRestartPending || m_media->NeedsNegotiation()) return true;
  if (m_dataChannels.empty()) return false;
  if (!m_currentLocal) return true;
  const auto& sections = m_currentLocal->summary().sections();
  return std::none_of(sections.begin(), sections.end(),
                      [](const SdpSummary::MediaSection& section) { return section.media == "application"; });
}

void PeerConnection::requestNegotiationIfNeeded() {
  postToSignaling([link = m_link] {
    withPeerConnection(*link, [](PeerConnection& pc) { pc.handleNegotiationNeeded(); });
  });
}

uint32_t PeerConnection::sctpChannelLimit() const {
  GObject* sctp = objectProperty(m_webrtcbin, "sctp-transport");
  if (sctp == nullptr) return 65535;  // no association yet: webrtcbin takes any id
  guint limit = 0;
  g_object_get(sctp, "max-channels", &limit, nullptr);
  g_object_unref(sctp);
  return limit;
}

void PeerConnection::handleRemoteDataChannel(rtc::scoped_refptr<DataChannel> channel) {
  if (m_closed) {
    channel->Detach(false);
    return;
  }
  m_dataChannels.push_back(channel);
  m_observer->OnDataChannel(channel);
}

void PeerConnection::handleConnectionState(PeerConnectionState state) {
  if (m_closed || state == m_connectionState) return;
  m_connectionState = state;
  // The transports exist by now; pick up any the descriptions did not show.
  refreshIceTransports();
  m_media->OnConnectionStateChanged(state);
  m_observer->OnConnectionChange(state);
}

void PeerConnection::handleGatheringState(IceGatheringState state) {
  if (m_closed || state == m_gatheringState) return;
  m_gatheringState = state;
  m_observer->OnIceGatheringChange(state);
}

void PeerConnection::refreshIceTransports() {
  if (m_webrtcbin == nullptr) return;
  // webrtcbin 1.22 leaves out the data channels' transport from its own ICE
  // state, so the state is gathered here from every transport in use.
  std::vector<GObject*> found;
  if (GObject* sctp = objectProperty(m_webrtcbin, "sctp-transport")) {
    if (GObject* dtls = objectProperty(sctp, "transport")) {
      if (GObject* ice = iceTransportOf(dtls)) found.push_back(ice);
      g_object_unref(dtls);
    }
    g_object_unref(sctp);
  }
  GArray* transceivers = nullptr;
  g_signal_emit_by_name(m_webrtcbin, "get-transceivers", &transceivers);
  for (guint i = 0; transceivers != nullptr && i < transceivers->len; ++i) {
    GObject* transceiver = g_array_index(transceivers, GObject*, i);
    if (GObject* receiver = objectProperty(transceiver, "receiver")) {
      if (GObject* dtls = objectProperty(receiver, "transport")) {
        if (GObject* ice = iceTransportOf(dtls)) found.push_back(ice);
        g_object_unref(dtls);
      }
      g_object_unref(receiver);
    }
  }
  if (transceivers != nullptr) g_array_unref(transceivers);

  for (GObject* ice : found) {
    const bool known = std::any_of(m_iceTransports.begin(), m_iceTransports.end(),
                                   [ice](const IceTransport& entry) { return entry.transport.get() == ice; });
    if (known) {
      g_object_unref(ice);
      continue;
    }
    IceTransport entry;
    entry.transport = gst::GObjectPtr<GObject>::adopt(ice);
    auto* context = new HandlerContext{m_link, m_signalingThread};
    entry.handler = g_signal_connect_data(
        ice, "notify::state", G_CALLBACK(&PeerConnection::onIceTransportState), context,
        [](gpointer data, GClosure*) { delete static_cast<HandlerContext*>(data); }, GConnectFlags(0));
    m_iceTransports.push_back(std::move(entry));
  }
  // Count the transports' bytes from the start, not from the first
  // statistics request.
  TransportStatsCollector::Watch(m_webrtcbin);
  updateIceConnectionState();
}

void PeerConnection::updateIceConnectionState() {
  if (m_closed) return;
  std::vector<int> states;
  for (const IceTransport& entry : m_iceTransports) {
    GstWebRTCICEConnectionState state = GST_WEBRTC_ICE_CONNECTION_STATE_NEW;
    g_object_get(entry.transport.get(), "state", &state, nullptr);
    states.push_back(state);
  }
  const IceConnectionState state = aggregateIceStates(states);
  if (state == m_iceConnectionState) return;
  m_iceConnectionState = state;
  m_observer->OnIceConnectionChange(state);
  m_observer->OnStandardizedIceConnectionChange(state);
}

void PeerConnection::setSignalingState(SignalingState state) {
  if (state == m_signalingState) return;
  m_signalingState = state;
  m_observer->OnSignalingChange(state);
}

// ---------------------------------------------------------------------------
// Offers and answers

void PeerConnection::CreateOffer(CreateSessionDescriptionObserver* observer, const RTCOfferAnswerOptions& options) {
  createSdp(true, rtc::scoped_refptr<CreateSessionDescriptionObserver>(observer), options);
}

void PeerConnection::CreateAnswer(CreateSessionDescriptionObserver* observer, const RTCOfferAnswerOptions& options) {
  createSdp(false, rtc::scoped_refptr<CreateSessionDescriptionObserver>(observer), options);
}

void PeerConnection::createSdp(bool offer, rtc::scoped_refptr<CreateSessionDescriptionObserver> observer,
                               const RTCOfferAnswerOptions& options) {
  onSignaling([&] {
    if (!observer) return;
    Once<RTCErrorOr<std::unique_ptr<SessionDescriptionInterface>>> done(
        [this, observer](RTCErrorOr<std::unique_ptr<SessionDescriptionInterface>> result) mutable {
          postToSignaling([observer, result = std::move(result)]() mutable {
            if (result.ok()) {
              observer->OnSuccess(result.MoveValue().release());
            } else {
              observer->OnFailure(result.MoveError());
            }
          });
        });
    if (m_closed) {
      done(closedError());
      return;
    }
    m_operations.Add([this, offer, options, done](uint64_t id) { startCreateSdp(id, offer, options, done); },
                     [done](const RTCError& error) { done(error); });
  });
}

void PeerConnection::startCreateSdp(uint64_t id, bool offer, const RTCOfferAnswerOptions& options, SdpDone done) {
  auto finish = Once<RTCErrorOr<std::unique_ptr<SessionDescriptionInterface>>>(std::move(done));
  if (!offer && m_signalingState != kHaveRemoteOffer && m_signalingState != kHaveLocalPrAnswer) {
    finish(RTCError(RTCErrorType::INVALID_STATE, std::string("CreateAnswer called in the ") +
                                                     AsString(m_signalingState) + " state"));
    m_operations.Finish(id);
    return;
  }
  if (offer) m_media->PrepareOffer(options);
  const bool restart = offer && (options.ice_restart || m_iceRestartPending);
  m_onReply = [this, id, offer, restart, finish](Reply reply) {
    const char* what = offer ? "offer" : "answer";
    if (!reply.ok) {
      finish(RTCError(RTCErrorType::INTERNAL_ERROR, std::string("webrtcbin could not create the ") + what + ": " +
                                                        reply.error));
    } else {
      const std::string sdp = m_media->AdjustLocalDescription(credentialsFor(offer, restart, reply.sdp));
      SdpParseError error;
      std::unique_ptr<SessionDescriptionInterface> desc =
          JsepSessionDescription::Create(offer ? SdpType::kOffer : SdpType::kAnswer, sdp, &error);
      if (desc) {
        finish(std::move(desc));
      } else {
        finish(RTCError(RTCErrorType::INTERNAL_ERROR, std::string("webrtcbin created an unreadable ") + what + ": " +
                                                          error.description + " at '" + error.line + "'"));
      }
    }
    m_operations.Finish(id);
  };
  emitWithPromise(offer ? "create-offer" : "create-answer", nullptr, id, offer ? "offer" : "answer");
}

std::string PeerConnection::credentialsFor(bool offer, bool restart, const std::string& sdp) {
  // webrtcbin 1.22 cannot restart ICE and picks credentials by rules of its
  // own; the credentials are chosen here instead, as JSEP says: new ones for
  // a restart (ours, or the far side's in the offer we answer), the current
  // ones otherwise. libnice takes new credentials without dropping the
  // selected pair.
  bool fresh = restart;
  if (!offer && m_pendingRemote && m_currentRemote) {
    fresh = m_pendingRemote->summary().firstIceUfrag() != m_currentRemote->summary().firstIceUfrag();
  }
  std::string ufrag;
  std::string pwd;
  if (fresh) {
    ufrag = randomIceString(16);
    pwd = randomIceString(32);
  } else if (const SdpSummary::MediaSection* current =
                 m_currentLocal ? firstLiveSection(m_currentLocal->summary()) : nullptr) {
    ufrag = current->iceUfrag;
    pwd = current->icePwd;
  } else {
    return sdp;
  }
  return SdpSummary::ReplaceIceCredentials(sdp, ufrag, pwd);
}

void PeerConnection::RestartIce() {
  onSignaling([this] {
    if (m_closed || m_iceRestartPending) return;
    m_iceRestartPending = true;
    requestNegotiationIfNeeded();
  });
}

PeerConnection::DescriptionDone PeerConnection::reportTo(SetSessionDescriptionObserver* observer) {
  rtc::scoped_refptr<SetSessionDescriptionObserver> ref(observer);
  return [this, ref](RTCError error) mutable {
    postToSignaling([ref, error = std::move(error)]() mutable {
      if (!ref) return;
      if (error.ok()) {
        ref->OnSuccess();
      } else {
        ref->OnFailure(std::move(error));
      }
    });
  };
}

void PeerConnection::SetLocalDescription(SetSessionDescriptionObserver* observer, SessionDescriptionInterface* desc) {
  setDescription(true, std::unique_ptr<SessionDescriptionInterface>(desc), reportTo(observer));
}

void PeerConnection::SetLocalDescription(std::unique_ptr<SessionDescriptionInterface> desc,
                                         rtc::scoped_refptr<SetLocalDescriptionObserverInterface> observer) {
  setDescription(true, std::move(desc), [this, observer](RTCError error) mutable {
    postToSignaling([observer, error = std::move(error)]() mutable {
      if (observer) observer->OnSetLocalDescriptionComplete(std::move(error));
    });
  });
}

void PeerConnection::SetRemoteDescription(SetSessionDescriptionObserver* observer, SessionDescriptionInterface* desc) {
  setDescription(false, std::unique_ptr<SessionDescriptionInterface>(desc), reportTo(observer));
}

void PeerConnection::SetRemoteDescription(std::unique_ptr<SessionDescriptionInterface> desc,
                                          rtc::scoped_refptr<SetRemoteDescriptionObserverInterface> observer) {
  setDescription(false, std::move(desc), [this, observer](RTCError error) mutable {
    postToSignaling([observer, error = std::move(error)]() mutable {
      if (observer) observer->OnSetRemoteDescriptionComplete(std::move(error));
    });
  });
}

void PeerConnection::setDescription(bool local, std::unique_ptr<SessionDescriptionInterface> desc,
                                    DescriptionDone done) {
  onSignaling([&] {
    Once<RTCError> finish(std::move(done));
    if (!desc) {
      finish(RTCError(RTCErrorType::INVALID_PARAMETER, "The session description is null"));
      return;
    }
    if (m_closed) {
      finish(closedError());
      return;
    }
    m_operations.Add(
        [this, local, desc = std::move(desc), finish](uint64_t id) mutable {
          startSetDescription(id, local, std::move(desc), finish);
        },
        [finish](const RTCError& error) { finish(error); });
  });
}

void PeerConnection::startSetDescription(uint64_t id, bool local, std::unique_ptr<SessionDescriptionInterface> desc,
                                         DescriptionDone done) {
  Once<RTCError> finish(std::move(done));
  std::unique_ptr<JsepSessionDescription> parsed;
  if (dynamic_cast<JsepSessionDescription*>(desc.get()) != nullptr) {
    parsed.reset(static_cast<JsepSessionDescription*>(desc.release()));
  } else {
    // Someone else's implementation: go through its text.
    std::string text;
    SdpParseError error;
    desc->ToString(&text);
    parsed = JsepSessionDescription::Create(desc->GetType(), text, &error);
    if (!parsed) {
      RTCError rtcError(RTCErrorType::SYNTAX_ERROR, error.description + " at '" + error.line + "'");
      rtcError.set_error_detail(RTCErrorDetailType::SDP_SYNTAX_ERROR);
      finish(std::move(rtcError));
      m_operations.Finish(id);
      return;
    }
  }
  RTCError check = checkDescription(local, *parsed);
  if (!check.ok()) {
    finish(std::move(check));
    m_operations.Finish(id);
    return;
  }

  GstSDPMessage* message = nullptr;
  if (parsed->GetType() == SdpType::kRollback) {
    gst_sdp_message_new(&message);
  } else if (gst_sdp_message_new_from_text(parsed->sdp().c_str(), &message) != GST_SDP_OK) {
    finish(RTCError(RTCErrorType::INTERNAL_ERROR, "GStreamer could not read the description"));
    m_operations.Finish(id);
    return;
  }
  GstWebRTCSessionDescription* gstDesc = gst_webrtc_session_description_new(toGst(parsed->GetType()), message);
  const SdpType type = parsed->GetType();
  m_onReply = [this, id, local, type, parsed = std::move(parsed), finish](Reply reply) mutable {
    if (!reply.ok) {
      finish(RTCError(local ? RTCErrorType::INTERNAL_ERROR : RTCErrorType::INVALID_PARAMETER,
                      std::string("Failed to set ") + describe(local, type) + ": " + reply.error));
    } else {
      applyDescription(local, std::move(parsed));
      finish(RTCError::OK());
    }
    m_operations.Finish(id);
  };
  emitWithPromise(local ? "set-local-description" : "set-remote-description", gstDesc, id, "");
  gst_webrtc_session_description_free(gstDesc);
}

RTCError PeerConnection::checkDescription(bool local, const JsepSessionDescription& desc) const {
  const SdpType type = desc.GetType();
  const std::string what = std::string("Failed to set ") + describe(local, type);
  if (!nextState(m_signalingState, local, type)) {
    return RTCError(RTCErrorType::INVALID_STATE,
                    what + ": called in the " + AsString(m_signalingState) + " state");
  }
  if (type == SdpType::kRollback) return RTCError::OK();
  if (std::optional<std::string> problem = desc.summary().CheckUsable()) {
    return RTCError(RTCErrorType::INVALID_PARAMETER, what + ": " + *problem);
  }
  if (!local && m_configuration.rtcp_mux_policy == kRtcpMuxPolicyRequire) {
    // webrtcbin always multiplexes RTCP; a far end that will not cannot talk
    // to it.
    for (const auto& section : desc.summary().sections()) {
      if (!section.rejected() && (section.media == "audio" || section.media == "video") && !section.rtcpMux) {
        return RTCError(RTCErrorType::INVALID_PARAMETER, what + ": m-section " + section.mid + " lacks rtcp-mux");
      }
    }
  }
  if (type == SdpType::kAnswer || type == SdpType::kPrAnswer) {
    const JsepSessionDescription* offer = local ? m_pendingRemote.get() : m_pendingLocal.get();
    if (offer == nullptr) return RTCError(RTCErrorType::INVALID_STATE, what + ": no offer to answer");
    const auto& offered = offer->summary().sections();
    const auto& answered = desc.summary().sections();
    if (offered.size() != answered.size()) {
      return RTCError(RTCErrorType::INVALID_PARAMETER, what + ": the answer has " + std::to_string(answered.size()) +
                                                           " m-sections, the offer " + std::to_string(offered.size()));
    }
    for (size_t i = 0; i < offered.size(); ++i) {
      if (offered[i].mid != answered[i].mid || offered[i].media != answered[i].media) {
        return RTCError(RTCErrorType::INVALID_PARAMETER,
                        what + ": m-section " + std::to_string(i) + " does not match the offer's");
      }
    }
  }
  return RTCError::OK();
}

void PeerConnection::applyDescription(bool local, std::unique_ptr<JsepSessionDescription> desc) {
  const SdpType type = desc->GetType();
  const SignalingState next = *nextState(m_signalingState, local, type);
  auto& pendingOwn = local ? m_pendingLocal : m_pendingRemote;
  auto& currentOwn = local ? m_currentLocal : m_currentRemote;
  auto& pendingOther = local ? m_pendingRemote : m_pendingLocal;
  auto& currentOther = local ? m_currentRemote : m_currentLocal;
  switch (type) {
    case SdpType::kOffer:
      if (local && m_iceRestartPending) {
        const std::string before = m_currentLocal ? m_currentLocal->summary().firstIceUfrag() : std::string();
        if (desc->summary().firstIceUfrag() != before) m_iceRestartPending = false;
      }
      pendingOwn = std::move(desc);
      break;
    case SdpType::kPrAnswer:
      pendingOwn = std::move(desc);
      break;
    case SdpType::kAnswer:
      currentOwn = std::move(desc);
      if (pendingOther) currentOther = std::move(pendingOther);
      pendingOwn.reset();
      pendingOther.reset();
      break;
    case SdpType::kRollback:
      pendingOwn.reset();
      pendingOther.reset();
      break;
  }
  setSignalingState(next);
  m_media->OnDescriptionsApplied(m_currentLocal.get(), m_currentRemote.get(), m_pendingLocal.get(),
                                 m_pendingRemote.get());
  refreshIceTransports();
  if (next == kStable) {
    m_negotiationNeeded = false;
    // Whatever was added during the exchange asks again now.
    requestNegotiationIfNeeded();
  }
}

// ---------------------------------------------------------------------------
// ICE candidates

bool PeerConnection::AddIceCandidate(const IceCandidateInterface* candidate) {
  return onSignaling([&] {
    if (candidate == nullptr || m_closed) return false;
    if (m_operations.idle()) return addCandidateNow(*candidate).ok();
    // Behind a description step still running: chained like the completion
    // form, reported as accepted.
    std::unique_ptr<IceCandidateInterface> copy =
        CreateIceCandidate(candidate->sdp_mid(), candidate->sdp_mline_index(), candidate->candidate());
    m_operations.Add(
        [this, copy = std::move(copy)](uint64_t id) {
          addCandidateNow(*copy);
          m_operations.Finish(id);
        },
        [](const RTCError&) {});
    return true;
  });
}

void PeerConnection::AddIceCandidate(std::unique_ptr<IceCandidateInterface> candidate,
                                     std::function<void(RTCError)> callback) {
  onSignaling([&] {
    Once<RTCError> finish([this, callback = std::move(callback)](RTCError error) {
      if (callback) postToSignaling([callback, error = std::move(error)] { callback(error); });
    });
    if (!candidate) {
      finish(RTCError(RTCErrorType::INVALID_PARAMETER, "The candidate is null"));
      return;
    }
    if (m_closed) {
      finish(closedError());
      return;
    }
    m_operations.Add(
        [this, candidate = std::move(candidate), finish](uint64_t id) {
          finish(addCandidateNow(*candidate));
          m_operations.Finish(id);
        },
        [finish](const RTCError& error) { finish(error); });
  });
}

RTCError PeerConnection::addCandidateNow(const IceCandidateInterface& candidate) {
  const JsepSessionDescription* remote = m_pendingRemote ? m_pendingRemote.get() : m_currentRemote.get();
  if (remote == nullptr) return RTCError(RTCErrorType::INVALID_STATE, "The remote description is not set");
  const auto& sections = remote->summary().sections();
  int index = -1;
  if (!candidate.sdp_mid().empty()) {
    index = remote->summary().indexOfMid(candidate.sdp_mid());
    if (index < 0) return RTCError(RTCErrorType::INVALID_PARAMETER, "No m-section has the mid " + candidate.sdp_mid());
  } else {
    index = candidate.sdp_mline_index();
    if (index < 0 || index >= static_cast<int>(sections.size())) {
      return RTCError(RTCErrorType::INVALID_PARAMETER,
                      "The m-line index " + std::to_string(index) + " is out of range");
    }
  }
  const SdpSummary::MediaSection& section = sections[static_cast<size_t>(index)];
  if (section.rejected()) return RTCError(RTCErrorType::INVALID_PARAMETER, "The m-section was rejected");
  const std::string& ufrag = candidate.candidate().username();
  if (!ufrag.empty() && ufrag != section.iceUfrag) {
    return RTCError(RTCErrorType::INVALID_PARAMETER, "The candidate belongs to other ICE credentials");
  }
  const std::string text = CandidateAttribute::Format(candidate.candidate(), true);
  g_signal_emit_by_name(m_webrtcbin, "add-ice-candidate", static_cast<guint>(index), text.c_str());
  return RTCError::OK();
}

bool PeerConnection::RemoveIceCandidates(const std::vector<cricket::Candidate>& candidates) {
  return onSignaling([&] {
    if (m_closed || (!m_pendingRemote && !m_currentRemote)) return false;
    // libnice cannot forget a remote candidate; a removed one simply stops
    // answering checks, which ICE copes with. Accept the removal.
    return std::all_of(candidates.begin(), candidates.end(),
                       [](const cricket::Candidate& candidate) { return !candidate.address().IsNil(); });
  });
}

absl::optional<bool> PeerConnection::can_trickle_ice_candidates() {
  return onSignaling([this]() -> absl::optional<bool> {
    const JsepSessionDescription* remote = m_pendingRemote ? m_pendingRemote.get() : m_currentRemote.get();
    if (remote == nullptr) return absl::nullopt;
    return remote->summary().trickle();
  });
}

// ---------------------------------------------------------------------------
// Data channels, media, statistics, configuration

RTCErrorOr<rtc::scoped_refptr<DataChannelInterface>> PeerConnection::CreateDataChannelOrError(
    const std::string& label, const DataChannelInit* config) {
  return onSignaling([&]() -> RTCErrorOr<rtc::scoped_refptr<DataChannelInterface>> {
    if (m_closed) return closedError();
    const DataChannelInit init = config != nullptr ? *config : DataChannelInit();
    if (init.maxRetransmits && init.maxRetransmitTime) {
      return RTCError(RTCErrorType::INVALID_PARAMETER, "maxRetransmits and maxRetransmitTime are exclusive");
    }
    if ((init.maxRetransmits && (*init.maxRetransmits < 0 || *init.maxRetransmits > 65535)) ||
        (init.maxRetransmitTime && (*init.maxRetransmitTime < 0 || *init.maxRetransmitTime > 65535))) {
      return RTCError(RTCErrorType::INVALID_RANGE, "Retransmission limits must be within 0 to 65535");
    }
    if (init.id < -1 || init.id > 65534) return RTCError(RTCErrorType::INVALID_RANGE, "The id must be within 0 to 65534");
    if (init.negotiated && init.id < 0) {
      return RTCError(RTCErrorType::INVALID_PARAMETER, "A negotiated data channel needs an id");
    }
    if (label.size() > 65535 || init.protocol.size() > 65535) {
      return RTCError(RTCErrorType::INVALID_PARAMETER, "The label and the protocol are limited to 65535 bytes");
    }
    if (init.negotiated && sctpChannelLimit() < static_cast<uint32_t>(init.id)) {
      // webrtcbin 1.22 checks the id against the association's channel count,
      // which it leaves at 0 once the association exists.
      return RTCError(RTCErrorType::UNSUPPORTED_OPERATION,
                      "webrtcbin takes negotiated data channels (other than id 0) only before the first offer or "
                      "answer");
    }
    GstStructure* options = DataChannel::OptionsFor(init);
    GstWebRTCDataChannel* channel = nullptr;
    g_signal_emit_by_name(m_webrtcbin, "create-data-channel", label.c_str(), options, &channel);
    gst_structure_free(options);
    if (channel == nullptr) {
      return RTCError(RTCErrorType::INVALID_PARAMETER,
                      "webrtcbin refused the data channel (its id may be in use or out of range)");
    }
    rtc::scoped_refptr<DataChannel> wrapper = DataChannel::Create(channel, m_signalingThread);
    g_object_unref(channel);
    m_dataChannels.push_back(wrapper);
    requestNegotiationIfNeeded();
    return rtc::scoped_refptr<DataChannelInterface>(wrapper);
  });
}

RTCErrorOr<rtc::scoped_refptr<RtpSenderInterface>> PeerConnection::AddTrack(
    rtc::scoped_refptr<MediaStreamTrackInterface> track, const std::vector<std::string>& stream_ids) {
  return AddTrack(std::move(track), stream_ids, {});
}

RTCErrorOr<rtc::scoped_refptr<RtpSenderInterface>> PeerConnection::AddTrack(
    rtc::scoped_refptr<MediaStreamTrackInterface> track, const std::vector<std::string>& stream_ids,
    const std::vector<RtpEncodingParameters>& init_send_encodings) {
  return onSignaling([&]() -> RTCErrorOr<rtc::scoped_refptr<RtpSenderInterface>> {
    if (m_closed) return closedError();
    auto added = m_media->AddTrack(track, stream_ids, init_send_encodings);
    if (added.ok()) requestNegotiationIfNeeded();
    return added;
  });
}

RTCError PeerConnection::RemoveTrackOrError(rtc::scoped_refptr<RtpSenderInterface> sender) {
  return onSignaling([&] {
    if (m_closed) return closedError();
    RTCError error = m_media->RemoveTrack(sender);
    if (error.ok()) requestNegotiationIfNeeded();
    return error;
  });
}

std::vector<rtc::scoped_refptr<RtpSenderInterface>> PeerConnection::GetSenders() const {
  return onSignaling([this] { return m_media->GetSenders(); });
}

std::vector<rtc::scoped_refptr<RtpReceiverInterface>> PeerConnection::GetReceivers() const {
  return onSignaling([this] { return m_media->GetReceivers(); });
}

std::vector<rtc::scoped_refptr<RtpTransceiverInterface>> PeerConnection::GetTransceivers() const {
  return onSignaling([this] { return m_media->GetTransceivers(); });
}

void PeerConnection::GetStats(RTCStatsCollectorCallback* callback) {
  rtc::scoped_refptr<RTCStatsCollectorCallback> ref(callback);
  onSignaling([&] {
    if (!ref) return;
    if (m_closed) {
      postToSignaling([ref] {
        ref->OnStatsDelivered(WebrtcbinStats::BuildReport(nullptr, Timestamp::Micros(g_get_real_time())));
      });
      return;
    }
    const uint64_t id = m_nextStatsId++;
    m_statsCallbacks.emplace(id, ref);
    emitWithPromise("get-stats", nullptr, id, nullptr);
  });
}

PeerConnectionInterface::RTCConfiguration PeerConnection::GetConfiguration() {
  return onSignaling([this] { return m_configuration; });
}

RTCError PeerConnection::SetConfiguration(const RTCConfiguration& config) {
  return onSignaling([&] {
    if (m_closed) return closedError();
    if (config.bundle_policy != m_configuration.bundle_policy ||
        config.rtcp_mux_policy != m_configuration.rtcp_mux_policy ||
        config.sdp_semantics != m_configuration.sdp_semantics ||
        config.tcp_candidate_policy != m_configuration.tcp_candidate_policy) {
      return RTCError(RTCErrorType::INVALID_MODIFICATION, "Modifying the configuration in an unsupported way");
    }
    RTCError error = applyConfiguration(config, false);
    if (error.ok()) m_configuration = config;
    return error;
  });
}

// ---------------------------------------------------------------------------
// Getters

const SessionDescriptionInterface* PeerConnection::local_description() const {
  return onSignaling([this]() -> const SessionDescriptionInterface* {
    return m_pendingLocal ? m_pendingLocal.get() : m_currentLocal.get();
  });
}

const SessionDescriptionInterface* PeerConnection::remote_description() const {
  return onSignaling([this]() -> const SessionDescriptionInterface* {
    return m_pendingRemote ? m_pendingRemote.get() : m_currentRemote.get();
  });
}

const SessionDescriptionInterface* PeerConnection::current_local_description() const {
  return onSignaling([this]() -> const SessionDescriptionInterface* { return m_currentLocal.get(); });
}

const SessionDescriptionInterface* PeerConnection::current_remote_description() const {
  return onSignaling([this]() -> const SessionDescriptionInterface* { return m_currentRemote.get(); });
}

const SessionDescriptionInterface* PeerConnection::pending_local_description() const {
  return onSignaling([this]() -> const SessionDescriptionInterface* { return m_pendingLocal.get(); });
}

const SessionDescriptionInterface* PeerConnection::pending_remote_description() const {
  return onSignaling([this]() -> const SessionDescriptionInterface* { return m_pendingRemote.get(); });
}

PeerConnectionInterface::SignalingState PeerConnection::signaling_state() {
  return onSignaling([this] { return m_signalingState; });
}

PeerConnectionInterface::IceConnectionState PeerConnection::ice_connection_state() {
  return onSignaling([this] { return m_iceConnectionState; });
}

PeerConnectionInterface::IceConnectionState PeerConnection::standardized_ice_connection_state() {
  return onSignaling([this] { return m_iceConnectionState; });
}

PeerConnectionInterface::PeerConnectionState PeerConnection::peer_connection_state() {
  return onSignaling([this] { return m_connectionState; });
}

PeerConnectionInterface::IceGatheringState PeerConnection::ice_gathering_state() {
  return onSignaling([this] { return m_gatheringState; });
}

}  // namespace webrtc
