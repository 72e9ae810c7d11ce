#pragma once

// One data channel of a peer connection, over webrtcbin's
// GstWebRTCDataChannel. Reference counted: the peer connection holds every
// channel until it closes, the application as long as it likes. webrtcbin
// reports state changes and messages on its own threads; the channel re-posts
// them to the signaling thread, where its observer hears them in arrival
// order. Send and the getters work on any thread.

#include <gst/webrtc/webrtc.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "api/data_channel_interface.h"
#include "api/scoped_refptr.h"

namespace rtc {
class Thread;
}  // namespace rtc

namespace webrtc {

class DataChannel : public DataChannelInterface {
public:
  // Wraps `channel` (taking a reference of its own) and starts listening to
  // it. Any thread: in-band channels are wrapped on webrtcbin's thread so that
  // no early message is missed.
  static rtc::scoped_refptr<DataChannel> Create(GstWebRTCDataChannel* channel, rtc::Thread* signaling_thread);
  // webrtcbin's options for a channel created with `init`; the caller frees
  // them.
  static GstStructure* OptionsFor(const DataChannelInit& init);

  void RegisterObserver(DataChannelObserver* observer) override;
  void UnregisterObserver() override;
  std::string label() const override { return m_label; }
  bool ordered() const override { return m_init.ordered; }
  absl::optional<int> maxRetransmitsOpt() const override { return m_init.maxRetransmits; }
  absl::optional<int> maxPacketLifeTime() const override { return m_init.maxRetransmitTime; }
  std::string protocol() const override { return m_init.protocol; }
  bool negotiated() const override { return m_init.negotiated; }
  int id() const override;
  Priority priority() const override { return m_init.priority.value_or(Priority::kLow); }
  DataState state() const override { return m_state.load(); }
  RTCError error() const override;
  uint32_t messages_sent() const override { return m_messagesSent.load(); }
  uint64_t bytes_sent() const override { return m_bytesSent.load(); }
  uint32_t messages_received() const override { return m_messagesReceived.load(); }
  uint64_t bytes_received() const override { return m_bytesReceived.load(); }
  uint64_t buffered_amount() const override;
  void Close() override;
  bool Send(const DataBuffer& buffer) override;

  // Begins the closing handshake when the channel is open or opening.
  // Any thread.
  void StartClosing();
  // Whether webrtcbin has finished closing the channel. Any thread.
  bool FinishedClosing() const;
  // Whether the channel has ever been open (statistics). Any thread.
  bool WasOpened() const { return m_wasOpened.load(); }
  // The peer connection is going away: stop listening to webrtcbin, move to
  // kClosed (telling the observer when `notify`) and drop undelivered
  // messages. Signaling thread.
  void Detach(bool notify);

protected:
  DataChannel(const DataChannelInit& init, const std::string& label, rtc::Thread* signaling_thread);
  ~DataChannel() override;

private:
  // The channel as posted tasks see it; cleared by Detach on the signaling
  // thread, so a task that runs later does nothing.
  struct Link {
    DataChannel* channel = nullptr;
  };
  struct HandlerContext {
    std::shared_ptr<Link> link;
    rtc::Thread* thread;
  };

  static DataState fromGst(int state);
  static DataChannelInit initOf(GstWebRTCDataChannel* channel);

  // Takes webrtcbin's channel (a new reference) and starts listening to it.
  void bind(GstWebRTCDataChannel* channel);
  static void post(const HandlerContext* context, absl::AnyInvocable<void(DataChannel&) &&> task);
  static void onReadyState(GObject* object, GParamSpec* property, gpointer data);
  static void onBufferedAmount(GObject* object, GParamSpec* property, gpointer data);
  static void onMessageString(GstWebRTCDataChannel* channel, gchar* text, gpointer data);
  static void onMessageData(GstWebRTCDataChannel* channel, GBytes* bytes, gpointer data);
  static void onError(GstWebRTCDataChannel* channel, GError* error, gpointer data);

  void connect(const char* signal, GCallback callback);
  void applyState(DataState state);
  void receive(DataBuffer buffer);
  void flushPending();
  void applyBufferedAmount(uint64_t amount);

  // webrtcbin's channel, a new reference, or null once detached.
  // Application threads read it (Send, id, buffered_amount) while Detach
  // drops it, so it is only read through channel().
  GstWebRTCDataChannel* channel() const;

  // Held until Detach: webrtcbin's channel holds the SCTP and DTLS
  // transports, which must go with the pipeline on the signaling thread,
  // not later on whichever thread drops the application's last reference.
  mutable std::mutex m_channelMutex;
  GstWebRTCDataChannel* m_channel = nullptr;
  int m_detachedId = -1;
  rtc::Thread* const m_signalingThread;
  const std::shared_ptr<Link> m_link;
  std::vector<gulong> m_handlers;

  const DataChannelInit m_init;
  const std::string m_label;

  std::atomic<DataState> m_state;
  std::atomic<bool> m_wasOpened{false};
  std::atomic<uint32_t> m_messagesSent{0};
  std::atomic<uint64_t> m_bytesSent{0};
  std::atomic<uint32_t> m_messagesReceived{0};
  std::atomic<uint64_t> m_bytesReceived{0};
  mutable std::mutex m_errorMutex;
  RTCError m_error;

  // Signaling thread only.
  DataChannelObserver* m_observer = nullptr;
  std::deque<DataBuffer> m_pending;
  uint64_t m_lastBufferedAmount = 0;
};

}  // namespace webrtc
