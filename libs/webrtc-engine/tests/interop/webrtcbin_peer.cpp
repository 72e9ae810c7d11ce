#include "webrtcbin_peer.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>
#include <nice/agent.h>

#include <sstream>

namespace interop {
namespace {

// VP8 and Opus with Chromium's default payload types, so that neither side
// has to renumber.
constexpr const char* kPipeline =
    "webrtcbin name=pc bundle-policy=max-bundle "
    "videotestsrc is-live=true pattern=ball ! video/x-raw,width=320,height=240,framerate=15/1 ! "
    "vp8enc deadline=1 cpu-used=8 keyframe-max-dist=30 ! "
    "rtpvp8pay pt=96 picture-id-mode=15-bit mtu=1200 ! "
    "application/x-rtp,media=video,encoding-name=VP8,payload=96,clock-rate=90000,"
    "rtcp-fb-nack-pli=(boolean)true ! pc. "
    "audiotestsrc is-live=true wave=sine volume=0.2 ! audio/x-raw,rate=48000,channels=2 ! "
    "opusenc ! rtpopuspay pt=111 ! "
    "application/x-rtp,media=audio,encoding-name=OPUS,payload=111,clock-rate=48000,"
    "encoding-params=(string)2 ! pc.";

std::string enumNick(GType type, int value) {
  GEnumClass* klass = static_cast<GEnumClass*>(g_type_class_ref(type));
  GEnumValue* entry = g_enum_get_value(klass, value);
  std::string nick = entry ? entry->value_nick : std::to_string(value);
  g_type_class_unref(klass);
  return nick;
}

std::string capsText(GstCaps* caps) {
  if (!caps) return "(no caps)";
  gchar* text = gst_caps_to_string(caps);
  std::string result = text;
  g_free(text);
  return result;
}

// The reply of a webrtcbin promise, or the error it carries. A promise that
// resolves without a reply (set-*-description on success) is fine.
bool waitPromise(GstPromise* promise, const char* what, std::string* error,
                 const GstStructure** reply = nullptr) {
  const GstPromiseResult result = gst_promise_wait(promise);
  if (result != GST_PROMISE_RESULT_REPLIED) {
    *error = std::string(what) + ": promise not replied";
    return false;
  }
  const GstStructure* structure = gst_promise_get_reply(promise);
  if (structure && gst_structure_has_field(structure, "error")) {
    GError* gerror = nullptr;
    gst_structure_get(structure, "error", G_TYPE_ERROR, &gerror, nullptr);
    *error = std::string(what) + ": " + (gerror ? gerror->message : "error");
    if (gerror) g_error_free(gerror);
    return false;
  }
  if (reply) *reply = structure;
  return true;
}

}  // namespace

struct WebrtcbinPeer::Gst {
  GstElement* pipeline = nullptr;
  GstElement* webrtc = nullptr;
  std::map<std::string, GstWebRTCDataChannel*> own_channels;
  std::vector<GstWebRTCDataChannel*> remote_channels;
};

// C trampolines for webrtcbin's signals; `self` outlives every connection.
struct WebrtcbinPeer::Callbacks {
  static void onIceCandidate(GstElement*, guint mline, gchar* candidate, gpointer self) {
    auto* peer = static_cast<WebrtcbinPeer*>(self);
    std::lock_guard lock(peer->m_mutex);
    if (peer->m_closing || !peer->m_candidate_sink || !candidate || !*candidate) return;
    peer->m_candidate_sink(mline, candidate);
  }

  static void onConnectionState(GObject* webrtc, GParamSpec*, gpointer self) {
    GstWebRTCPeerConnectionState value{};
    g_object_get(webrtc, "connection-state", &value, nullptr);
    const std::string nick = enumNick(GST_TYPE_WEBRTC_PEER_CONNECTION_STATE, value);
    static_cast<WebrtcbinPeer*>(self)->changed([&](State& s) { s.connection_state = nick; });
  }

  static GstFlowReturn onSample(GstAppSink* sink, gpointer self) {
    GstSample* sample = gst_app_sink_pull_sample(sink);
    if (!sample) return GST_FLOW_EOS;
    gst_sample_unref(sample);
    const bool video = g_object_get_data(G_OBJECT(sink), "video") != nullptr;
    static_cast<WebrtcbinPeer*>(self)->changed([&](State& s) { ++(video ? s.video_buffers : s.audio_buffers); });
    return GST_FLOW_OK;
  }

  // A src pad per incoming stream: depayload it into an app sink.
  static void onPadAdded(GstElement*, GstPad* pad, gpointer self) {
    auto* peer = static_cast<WebrtcbinPeer*>(self);
    if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC) return;
    GstCaps* caps = gst_pad_get_current_caps(pad);
    if (!caps) caps = gst_pad_query_caps(pad, nullptr);
    const std::string text = capsText(caps);
    std::string encoding;
    if (caps && gst_caps_get_size(caps) > 0) {
      const gchar* name = gst_structure_get_string(gst_caps_get_structure(caps, 0), "encoding-name");
      if (name) encoding = name;
    }
    if (caps) gst_caps_unref(caps);
    peer->changed([&](State& s) { s.incoming_caps.push_back(text); });

    const bool video = encoding == "VP8";
    const char* depay_name = video ? "rtpvp8depay" : encoding == "OPUS" ? "rtpopusdepay" : nullptr;
    GstElement* depay = depay_name ? gst_element_factory_make(depay_name, nullptr)
                                   : gst_element_factory_make("identity", nullptr);
    GstElement* sink = depay_name ? gst_element_factory_make("appsink", nullptr)
                                  : gst_element_factory_make("fakesink", nullptr);
    if (depay_name) {
      g_object_set(sink, "sync", FALSE, "max-buffers", 4u, "drop", TRUE, nullptr);
      if (video) g_object_set_data(G_OBJECT(sink), "video", GINT_TO_POINTER(1));
      GstAppSinkCallbacks callbacks{};
      callbacks.new_sample = &Callbacks::onSample;
      gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, peer, nullptr);
    }
    gst_bin_add_many(GST_BIN(peer->m_gst->pipeline), depay, sink, nullptr);
    gst_element_link(depay, sink);
    gst_element_sync_state_with_parent(sink);
    gst_element_sync_state_with_parent(depay);
    GstPad* sinkpad = gst_element_get_static_pad(depay, "sink");
    const GstPadLinkReturn linked = gst_pad_link(pad, sinkpad);
    gst_object_unref(sinkpad);
    if (linked != GST_PAD_LINK_OK) peer->fail("cannot link incoming " + text);
  }

  static void onOpen(GstWebRTCDataChannel* channel, gpointer self) {
    gchar* label = nullptr;
    g_object_get(channel, "label", &label, nullptr);
    const std::string name = label ? label : "";
    g_free(label);
    static_cast<WebrtcbinPeer*>(self)->changed([&](State& s) { s.open_channels.insert(name); });
  }

  static void onMessage(GstWebRTCDataChannel* channel, gchar* text, gpointer self) {
    gchar* label = nullptr;
    g_object_get(channel, "label", &label, nullptr);
    const std::string name = label ? label : "";
    g_free(label);
    const std::string data = text ? text : "";
    static_cast<WebrtcbinPeer*>(self)->changed([&](State& s) { s.received[name].push_back(data); });
  }

  static void onChannelError(GstWebRTCDataChannel*, GError* error, gpointer self) {
    static_cast<WebrtcbinPeer*>(self)->fail(std::string("data channel: ") + (error ? error->message : "?"));
  }

  static void watchChannel(GstWebRTCDataChannel* channel, WebrtcbinPeer* peer) {
    g_signal_connect(channel, "on-message-string", G_CALLBACK(&Callbacks::onMessage), peer);
    g_signal_connect(channel, "on-error", G_CALLBACK(&Callbacks::onChannelError), peer);
  }

  static void onDataChannel(GstElement*, GstWebRTCDataChannel* channel, gpointer self) {
    auto* peer = static_cast<WebrtcbinPeer*>(self);
    gchar* label = nullptr;
    g_object_get(channel, "label", &label, nullptr);
    const std::string name = label ? label : "";
    g_free(label);
    {
      std::lock_guard lock(peer->m_mutex);
      if (peer->m_closing) return;
      peer->m_gst->remote_channels.push_back(GST_WEBRTC_DATA_CHANNEL(gst_object_ref(channel)));
    }
    watchChannel(channel, peer);
    peer->changed([&](State& s) { s.remote_channels.push_back(name); });
  }

  static GstBusSyncReply onBusMessage(GstBus*, GstMessage* message, gpointer self) {
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
      GError* error = nullptr;
      gchar* debug = nullptr;
      gst_message_parse_error(message, &error, &debug);
      static_cast<WebrtcbinPeer*>(self)->fail(std::string(GST_OBJECT_NAME(GST_MESSAGE_SRC(message))) + ": " +
                                              (error ? error->message : "?") + " (" + (debug ? debug : "") + ")");
      if (error) g_error_free(error);
      g_free(debug);
    }
    // Nobody pops the bus. A dropped message is the handler's to unref.
    gst_message_unref(message);
    return GST_BUS_DROP;
  }
};

WebrtcbinPeer::WebrtcbinPeer() : m_gst(std::make_unique<Gst>()) {}

WebrtcbinPeer::~WebrtcbinPeer() {
  {
    std::lock_guard lock(m_mutex);
    m_closing = true;
    m_candidate_sink = nullptr;
  }
  if (!m_gst->pipeline) return;
  gst_element_set_state(m_gst->pipeline, GST_STATE_NULL);
  GstBus* bus = gst_element_get_bus(m_gst->pipeline);
  gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
  gst_object_unref(bus);
  g_signal_handlers_disconnect_by_data(m_gst->webrtc, this);
  for (auto& [label, channel] : m_gst->own_channels) {
    g_signal_handlers_disconnect_by_data(channel, this);
    gst_object_unref(channel);
  }
  for (GstWebRTCDataChannel* channel : m_gst->remote_channels) {
    g_signal_handlers_disconnect_by_data(channel, this);
    gst_object_unref(channel);
  }
  gst_object_unref(m_gst->webrtc);
  gst_object_unref(m_gst->pipeline);
}

bool WebrtcbinPeer::start() {
  GError* parse_error = nullptr;
  m_gst->pipeline = gst_parse_launch(kPipeline, &parse_error);
  if (!m_gst->pipeline || parse_error) {
    m_error = std::string("pipeline: ") + (parse_error ? parse_error->message : "?");
    if (parse_error) g_error_free(parse_error);
    return false;
  }
  m_gst->webrtc = gst_bin_get_by_name(GST_BIN(m_gst->pipeline), "pc");

  // Gather on 127.0.0.1 only: libnice leaves lo out on its own.
  GObject* ice = nullptr;
  g_object_get(m_gst->webrtc, "ice-agent", &ice, nullptr);
  if (ice) {
    g_object_set(ice, "ice-tcp", FALSE, nullptr);
    NiceAgent* agent = nullptr;
    g_object_get(ice, "agent", &agent, nullptr);
    if (agent) {
      // No UPnP port mapping on loopback: it only adds a thread and SSDP traffic.
      g_object_set(agent, "upnp", FALSE, nullptr);
      NiceAddress address;
      nice_address_init(&address);
      nice_address_set_from_string(&address, "127.0.0.1");
      nice_agent_add_local_address(agent, &address);
      g_object_unref(agent);
    }
    g_object_unref(ice);
  }

  GstBus* bus = gst_element_get_bus(m_gst->pipeline);
  gst_bus_set_sync_handler(bus, &Callbacks::onBusMessage, this, nullptr);
  gst_object_unref(bus);
  g_signal_connect(m_gst->webrtc, "on-ice-candidate", G_CALLBACK(&Callbacks::onIceCandidate), this);
  g_signal_connect(m_gst->webrtc, "notify::connection-state", G_CALLBACK(&Callbacks::onConnectionState), this);
  g_signal_connect(m_gst->webrtc, "pad-added", G_CALLBACK(&Callbacks::onPadAdded), this);
  g_signal_connect(m_gst->webrtc, "on-data-channel", G_CALLBACK(&Callbacks::onDataChannel), this);

  if (gst_element_set_state(m_gst->pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    m_error = "pipeline does not start";
    return false;
  }
  return true;
}

void WebrtcbinPeer::onLocalCandidate(CandidateSink sink) {
  std::lock_guard lock(m_mutex);
  m_candidate_sink = std::move(sink);
}

void WebrtcbinPeer::addRemoteCandidate(unsigned mline, const std::string& candidate) {
  {
    std::lock_guard lock(m_mutex);
    if (!m_have_remote) {
      m_held_candidates.emplace_back(mline, candidate);
      return;
    }
  }
  g_signal_emit_by_name(m_gst->webrtc, "add-ice-candidate", mline, candidate.c_str());
}

std::optional<std::string> WebrtcbinPeer::createDescription(const char* kind) {
  const bool offer = std::string(kind) == "offer";
  GstPromise* promise = gst_promise_new();
  g_signal_emit_by_name(m_gst->webrtc, offer ? "create-offer" : "create-answer", nullptr, promise);
  const GstStructure* reply = nullptr;
  std::string error;
  GstWebRTCSessionDescription* description = nullptr;
  if (waitPromise(promise, offer ? "create-offer" : "create-answer", &error, &reply) && reply) {
    gst_structure_get(reply, kind, GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &description, nullptr);
  }
  gst_promise_unref(promise);
  if (!description) {
    fail(error.empty() ? std::string("no ") + kind + " in the reply" : error);
    return std::nullopt;
  }

  promise = gst_promise_new();
  g_signal_emit_by_name(m_gst->webrtc, "set-local-description", description, promise);
  const bool set = waitPromise(promise, "set-local-description", &error);
  gst_promise_unref(promise);
  gchar* text = gst_sdp_message_as_text(description->sdp);
  std::string sdp = text;
  g_free(text);
  gst_webrtc_session_description_free(description);
  if (!set) {
    fail(error);
    return std::nullopt;
  }
  return sdp;
}

std::optional<std::string> WebrtcbinPeer::createOffer() { return createDescription("offer"); }
std::optional<std::string> WebrtcbinPeer::createAnswer() { return createDescription("answer"); }

bool WebrtcbinPeer::setRemoteDescription(const std::string& type, const std::string& sdp) {
  GstSDPMessage* message = nullptr;
  if (gst_sdp_message_new_from_text(sdp.c_str(), &message) != GST_SDP_OK) {
    fail("unparsable " + type);
    return false;
  }
  GstWebRTCSessionDescription* description = gst_webrtc_session_description_new(
      type == "offer" ? GST_WEBRTC_SDP_TYPE_OFFER : GST_WEBRTC_SDP_TYPE_ANSWER, message);
  GstPromise* promise = gst_promise_new();
  g_signal_emit_by_name(m_gst->webrtc, "set-remote-description", description, promise);
  std::string error;
  const bool set = waitPromise(promise, "set-remote-description", &error);
  gst_promise_unref(promise);
  gst_webrtc_session_description_free(description);
  if (!set) {
    fail(error);
    return false;
  }
  std::vector<std::pair<unsigned, std::string>> held;
  {
    std::lock_guard lock(m_mutex);
    m_have_remote = true;
    held.swap(m_held_candidates);
  }
  for (const auto& [mline, candidate] : held) {
    g_signal_emit_by_name(m_gst->webrtc, "add-ice-candidate", mline, candidate.c_str());
  }
  return true;
}

void WebrtcbinPeer::createDataChannels() {
  if (!m_gst->own_channels.empty()) return;
  auto create = [this](const char* label, GstStructure* options) {
    GstWebRTCDataChannel* channel = nullptr;
    g_signal_emit_by_name(m_gst->webrtc, "create-data-channel", label, options, &channel);
    if (options) gst_structure_free(options);
    if (!channel) {
      fail(std::string("create-data-channel ") + label + " failed");
      return;
    }
    g_signal_connect(channel, "on-open", G_CALLBACK(&Callbacks::onOpen), this);
    Callbacks::watchChannel(channel, this);
    m_gst->own_channels[label] = channel;
  };
  create("chat", nullptr);
  create("negotiated", gst_structure_new("application/data-channel", "negotiated", G_TYPE_BOOLEAN, TRUE,
                                         "id", G_TYPE_INT, 1, nullptr));
}

bool WebrtcbinPeer::sendData(const std::string& label, const std::string& text,
                             std::chrono::milliseconds timeout) {
  auto it = m_gst->own_channels.find(label);
  if (it == m_gst->own_channels.end()) {
    fail("no own channel " + label);
    return false;
  }
  // on-open may have fired before the handler was connected.
  GstWebRTCDataChannelState ready{};
  g_object_get(it->second, "ready-state", &ready, nullptr);
  if (ready != GST_WEBRTC_DATA_CHANNEL_STATE_OPEN &&
      !waitUntil([&](const State& s) { return s.open_channels.count(label) > 0; }, timeout)) {
    fail("channel " + label + " never opened");
    return false;
  }
  GError* error = nullptr;
  if (!gst_webrtc_data_channel_send_string_full(it->second, text.c_str(), &error)) {
    fail("send on " + label + ": " + (error ? error->message : "?"));
    if (error) g_error_free(error);
    return false;
  }
  return true;
}

void WebrtcbinPeer::fail(std::string what) {
  changed([&](State& s) { s.errors.push_back(std::move(what)); });
}

void WebrtcbinPeer::changed(const std::function<void(State&)>& update) {
  std::lock_guard lock(m_mutex);
  update(m_state);
  m_changed.notify_all();
}

bool WebrtcbinPeer::waitUntil(const std::function<bool(const State&)>& condition,
                              std::chrono::milliseconds timeout) {
  std::unique_lock lock(m_mutex);
  return m_changed.wait_for(lock, timeout, [&] { return condition(m_state); });
}

WebrtcbinPeer::State WebrtcbinPeer::state() const {
  std::lock_guard lock(m_mutex);
  return m_state;
}

std::string WebrtcbinPeer::diagnostics() const {
  const State s = state();
  std::ostringstream out;
  out << "---- webrtcbin peer: connection " << s.connection_state << ", " << s.video_buffers
      << " video and " << s.audio_buffers << " audio buffers in\n";
  for (const auto& caps : s.incoming_caps) out << "  incoming pad: " << caps << "\n";
  for (const auto& label : s.open_channels) out << "  open channel: " << label << "\n";
  for (const auto& [label, messages] : s.received) {
    out << "  " << messages.size() << " message(s) on " << label << "\n";
  }
  for (const auto& error : s.errors) out << "  error: " << error << "\n";
  return out.str();
}

}  // namespace interop
