#include "peer_connection/data_channel.h"

#include <utility>

#include "api/make_ref_counted.h"
#include "rtc_base/thread.h"

namespace webrtc {

namespace {

std::string stringProperty(GObject* object, const char* name) {
  gchar* value = nullptr;
  g_object_get(object, name, &value, nullptr);
  std::string text = value != nullptr ? value : "";
  g_free(value);
  return text;
}

int intProperty(GObject* object, const char* name) {
  gint value = 0;
  g_object_get(object, name, &value, nullptr);
  return value;
}

bool boolProperty(GObject* object, const char* name) {
  gboolean value = FALSE;
  g_object_get(object, name, &value, nullptr);
  return value != FALSE;
}

// webrtcbin uses -1 for "not limited".
absl::optional<int> limitProperty(GObject* object, const char* name) {
  const int value = intProperty(object, name);
  return value < 0 ? absl::nullopt : absl::optional<int>(value);
}

Priority priorityProperty(GObject* object) {
  GstWebRTCPriorityType priority = GST_WEBRTC_PRIORITY_TYPE_LOW;
  g_object_get(object, "priority", &priority, nullptr);
  switch (priority) {
    case GST_WEBRTC_PRIORITY_TYPE_VERY_LOW:
      return Priority::kVeryLow;
    case GST_WEBRTC_PRIORITY_TYPE_MEDIUM:
      return Priority::kMedium;
    case GST_WEBRTC_PRIORITY_TYPE_HIGH:
      return Priority::kHigh;
    default:
      return Priority::kLow;
  }
}

uint64_t bufferedAmountOf(GstWebRTCDataChannel* channel) {
  guint64 amount = 0;
  g_object_get(channel, "buffered-amount", &amount, nullptr);
  return amount;
}

}  // namespace

rtc::scoped_refptr<DataChannel> DataChannel::Create(GstWebRTCDataChannel* channel, rtc::Thread* signalingThread) {
  auto wrapper =
      rtc::make_ref_counted<DataChannel>(initOf(channel), stringProperty(G_OBJECT(channel), "label"), signalingThread);
  wrapper->bind(channel);
  return wrapper;
}

DataChannelInit DataChannel::initOf(GstWebRTCDataChannel* channel) {
  DataChannelInit init;
  init.ordered = boolProperty(G_OBJECT(channel), "ordered");
  init.negotiated = boolProperty(G_OBJECT(channel), "negotiated");
  init.protocol = stringProperty(G_OBJECT(channel), "protocol");
  init.maxRetransmits = limitProperty(G_OBJECT(channel), "max-retransmits");
  init.maxRetransmitTime = limitProperty(G_OBJECT(channel), "max-packet-lifetime");
  init.priority = priorityProperty(G_OBJECT(channel));
  init.id = intProperty(G_OBJECT(channel), "id");
  return init;
}

GstStructure* DataChannel::OptionsFor(const DataChannelInit& init) {
  GstStructure* options = gst_structure_new("options", "ordered", G_TYPE_BOOLEAN, init.ordered ? TRUE : FALSE,
                                            "protocol", G_TYPE_STRING, init.protocol.c_str(), "negotiated",
                                            G_TYPE_BOOLEAN, init.negotiated ? TRUE : FALSE, nullptr);
  if (init.maxRetransmits) gst_structure_set(options, "max-retransmits", G_TYPE_INT, *init.maxRetransmits, nullptr);
  if (init.maxRetransmitTime) {
    gst_structure_set(options, "max-packet-lifetime", G_TYPE_INT, *init.maxRetransmitTime, nullptr);
  }
  if (init.id >= 0) gst_structure_set(options, "id", G_TYPE_INT, init.id, nullptr);
  if (init.priority) {
    const auto priority =
        static_cast<GstWebRTCPriorityType>(GST_WEBRTC_PRIORITY_TYPE_VERY_LOW + static_cast<int>(*init.priority));
    gst_structure_set(options, "priority", GST_TYPE_WEBRTC_PRIORITY_TYPE, priority, nullptr);
  }
  return options;
}

DataChannel::DataChannel(const DataChannelInit& init, const std::string& label, rtc::Thread* signalingThread)
    : m_signalingThread(signalingThread),
      m_link(std::make_shared<Link>()),
      m_init(init),
      m_label(label),
      m_state(kConnecting) {
  m_link->channel = this;
}

void DataChannel::bind(GstWebRTCDataChannel* channel) {
  m_channel = GST_WEBRTC_DATA_CHANNEL(g_object_ref(channel));
  connect("notify::ready-state", G_CALLBACK(&DataChannel::onReadyState));
  connect("notify::buffered-amount", G_CALLBACK(&DataChannel::onBufferedAmount));
  connect("on-message-string", G_CALLBACK(&DataChannel::onMessageString));
  connect("on-message-data", G_CALLBACK(&DataChannel::onMessageData));
  connect("on-error", G_CALLBACK(&DataChannel::onError));
  // Read after connecting: a change in between arrives through the handler
  // too, and states only move forward.
  m_state = fromGst(intProperty(G_OBJECT(channel), "ready-state"));
  if (m_state.load() == kOpen) m_wasOpened = true;
}

DataChannel::~DataChannel() {
  // Normally the peer connection detached the channel already; a channel
  // whose announcement never reached the signaling thread gets here without.
  if (m_channel != nullptr) {
    for (gulong handler : m_handlers) g_signal_handler_disconnect(m_channel, handler);
    g_object_unref(m_channel);
  }
  m_link->channel = nullptr;
}

void DataChannel::connect(const char* signal, GCallback callback) {
  auto* context = new HandlerContext{m_link, m_signalingThread};
  m_handlers.push_back(g_signal_connect_data(
      m_channel, signal, callback, context,
      [](gpointer data, GClosure*) { delete static_cast<HandlerContext*>(data); }, GConnectFlags(0)));
}

void DataChannel::post(const HandlerContext* context, absl::AnyInvocable<void(DataChannel&) &&> task) {
  context->thread->PostTask([link = context->link, task = std::move(task)]() mutable {
    if (link->channel != nullptr) std::move(task)(*link->channel);
  });
}

DataChannelInterface::DataState DataChannel::fromGst(int state) {
  switch (state) {
    case GST_WEBRTC_DATA_CHANNEL_STATE_OPEN:
      return kOpen;
    case GST_WEBRTC_DATA_CHANNEL_STATE_CLOSING:
      return kClosing;
    case GST_WEBRTC_DATA_CHANNEL_STATE_CLOSED:
      return kClosed;
    default:
      return kConnecting;
  }
}

void DataChannel::onReadyState(GObject* object, GParamSpec*, gpointer data) {
  const DataState state = fromGst(intProperty(object, "ready-state"));
  post(static_cast<HandlerContext*>(data), [state](DataChannel& self) { self.applyState(state); });
}

void DataChannel::onBufferedAmount(GObject* object, GParamSpec*, gpointer data) {
  const uint64_t amount = bufferedAmountOf(GST_WEBRTC_DATA_CHANNEL(object));
  post(static_cast<HandlerContext*>(data), [amount](DataChannel& self) { self.applyBufferedAmount(amount); });
}

void DataChannel::onMessageString(GstWebRTCDataChannel*, gchar* text, gpointer data) {
  DataBuffer buffer(std::string(text != nullptr ? text : ""));
  post(static_cast<HandlerContext*>(data),
       [buffer = std::move(buffer)](DataChannel& self) mutable { self.receive(std::move(buffer)); });
}

void DataChannel::onMessageData(GstWebRTCDataChannel*, GBytes* bytes, gpointer data) {
  gsize size = 0;
  const void* bytesData = bytes != nullptr ? g_bytes_get_data(bytes, &size) : nullptr;
  DataBuffer buffer(rtc::CopyOnWriteBuffer(bytesData, size), true);
  post(static_cast<HandlerContext*>(data),
       [buffer = std::move(buffer)](DataChannel& self) mutable { self.receive(std::move(buffer)); });
}

void DataChannel::onError(GstWebRTCDataChannel*, GError* error, gpointer data) {
  RTCError rtcError(RTCErrorType::OPERATION_ERROR_WITH_DATA,
                    error != nullptr ? error->message : "the data channel failed");
  rtcError.set_error_detail(RTCErrorDetailType::DATA_CHANNEL_FAILURE);
  post(static_cast<HandlerContext*>(data), [rtcError = std::move(rtcError)](DataChannel& self) mutable {
    std::lock_guard lock(self.m_errorMutex);
    self.m_error = std::move(rtcError);
  });
}

void DataChannel::applyState(DataState state) {
  // Notifications come from several webrtcbin threads; a late one must not
  // move the channel back.
  if (state <= m_state.load()) return;
  m_state = state;
  if (state == kOpen) m_wasOpened = true;
  if (m_observer != nullptr) m_observer->OnStateChange();
}

void DataChannel::applyBufferedAmount(uint64_t amount) {
  const uint64_t previous = std::exchange(m_lastBufferedAmount, amount);
  if (amount < previous && m_observer != nullptr) m_observer->OnBufferedAmountChange(previous - amount);
}

void DataChannel::receive(DataBuffer buffer) {
  ++m_messagesReceived;
  m_bytesReceived += buffer.size();
  // Earlier messages still wait for their flush; keep the order.
  if (m_observer != nullptr && m_pending.empty()) {
    m_observer->OnMessage(buffer);
  } else {
    m_pending.push_back(std::move(buffer));
  }
}

void DataChannel::flushPending() {
  while (m_observer != nullptr && !m_pending.empty()) {
    DataBuffer buffer = std::move(m_pending.front());
    m_pending.pop_front();
    m_observer->OnMessage(buffer);
  }
}

void DataChannel::RegisterObserver(DataChannelObserver* observer) {
  m_signalingThread->BlockingCall([this, observer] {
    m_observer = observer;
    if (!m_pending.empty()) {
      // Delivered from a task of their own, not inside the caller's call.
      m_signalingThread->PostTask([link = m_link] {
        if (link->channel != nullptr) link->channel->flushPending();
      });
    }
  });
}

void DataChannel::UnregisterObserver() {
  m_signalingThread->BlockingCall([this] { m_observer = nullptr; });
}

GstWebRTCDataChannel* DataChannel::channel() const {
  std::lock_guard lock(m_channelMutex);
  return m_channel != nullptr ? GST_WEBRTC_DATA_CHANNEL(g_object_ref(m_channel)) : nullptr;
}

int DataChannel::id() const {
  GstWebRTCDataChannel* channel = this->channel();
  if (channel == nullptr) {
    std::lock_guard lock(m_channelMutex);
    return m_detachedId;
  }
  const int id = intProperty(G_OBJECT(channel), "id");
  g_object_unref(channel);
  return id;
}

RTCError DataChannel::error() const {
  std::lock_guard lock(m_errorMutex);
  return m_error;
}

uint64_t DataChannel::buffered_amount() const {
  GstWebRTCDataChannel* channel = this->channel();
  if (channel == nullptr) return 0;
  const uint64_t amount = bufferedAmountOf(channel);
  g_object_unref(channel);
  return amount;
}

void DataChannel::Close() { StartClosing(); }

void DataChannel::StartClosing() {
  const DataState state = m_state.load();
  if (state != kConnecting && state != kOpen) return;
  if (GstWebRTCDataChannel* channel = this->channel()) {
    gst_webrtc_data_channel_close(channel);
    g_object_unref(channel);
  }
}

bool DataChannel::FinishedClosing() const {
  GstWebRTCDataChannel* channel = this->channel();
  if (channel == nullptr) return true;
  const bool closed = intProperty(G_OBJECT(channel), "ready-state") == GST_WEBRTC_DATA_CHANNEL_STATE_CLOSED;
  g_object_unref(channel);
  return closed;
}

bool DataChannel::Send(const DataBuffer& buffer) {
  if (m_state.load() != kOpen) return false;
  GstWebRTCDataChannel* channel = this->channel();
  if (channel == nullptr) return false;
  if (bufferedAmountOf(channel) + buffer.size() > MaxSendQueueSize()) {
    g_object_unref(channel);
    return false;
  }
  GError* error = nullptr;
  gboolean sent = FALSE;
  if (buffer.binary) {
    GBytes* bytes = g_bytes_new(buffer.data.cdata(), buffer.size());
    sent = gst_webrtc_data_channel_send_data_full(channel, bytes, &error);
    g_bytes_unref(bytes);
  } else {
    std::string text;
    if (buffer.size() > 0) text.assign(reinterpret_cast<const char*>(buffer.data.cdata()), buffer.size());
    sent = gst_webrtc_data_channel_send_string_full(channel, text.c_str(), &error);
  }
  g_object_unref(channel);
  if (error != nullptr) g_error_free(error);
  if (!sent) return false;
  ++m_messagesSent;
  m_bytesSent += buffer.size();
  return true;
}

void DataChannel::Detach(bool notify) {
  GstWebRTCDataChannel* released = nullptr;
  {
    std::lock_guard lock(m_channelMutex);
    if (m_channel != nullptr) {
      for (gulong handler : m_handlers) g_signal_handler_disconnect(m_channel, handler);
      m_detachedId = intProperty(G_OBJECT(m_channel), "id");
    }
    released = std::exchange(m_channel, nullptr);
  }
  m_handlers.clear();
  if (released != nullptr) g_object_unref(released);
  m_link->channel = nullptr;
  m_pending.clear();
  if (m_state.exchange(kClosed) != kClosed && notify && m_observer != nullptr) m_observer->OnStateChange();
}

}  // namespace webrtc
