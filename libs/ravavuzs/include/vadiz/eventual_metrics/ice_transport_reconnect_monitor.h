#pragma once

// Turns the ICE connection state changes of the WebRTC session's peer
// connection into IceTransportReconnectStats events: one when the ICE
// transport drops out, one when it comes back. The session owns it, feeds it
// every ICE state change, tells it which data channel belongs to the current
// peer and suspends it while it closes a peer connection itself.
//
// Lives on the WebRTC signaling thread; every operation runs there, so it
// has no lock.

#include "api/data_channel_interface.h"
#include "api/scoped_refptr.h"
#include "vadiz/events/call_event_dispatcher.h"

namespace vadiz {

class IceTransportReconnectMonitor {
public:
  // Keeps the monitor quiet while it lives; the session holds one while it
  // closes a peer connection, so the ICE changes of closing raise nothing.
  // Ending any suspension turns the monitor back on; they do not nest.
  class [[nodiscard]] Suspension {
  public:
    explicit Suspension(IceTransportReconnectMonitor& monitor);
    ~Suspension();
    Suspension(const Suspension&) = delete;
    Suspension& operator=(const Suspension&) = delete;

  private:
    IceTransportReconnectMonitor& m_monitor;
  };

  explicit IceTransportReconnectMonitor(EventDispatcher& eventDispatcher);

  IceTransportReconnectMonitor(const IceTransportReconnectMonitor&) = delete;
  IceTransportReconnectMonitor& operator=(const IceTransportReconnectMonitor&) = delete;

  // The data channel of the peer the session provides.
  void setDataChannel(rtc::scoped_refptr<webrtc::DataChannelInterface> dataChannel);
  void resetDataChannel();

  Suspension suspend() { return Suspension(*this); }

  // A WebRTC ICE connection state, as its number.
  void onIceConnectionChange(int state);

private:
  void emit(int reconnectState);

  EventDispatcher& m_eventDispatcher;
  rtc::scoped_refptr<webrtc::DataChannelInterface> m_dataChannel;
  bool m_enabled = true;
  bool m_disconnected = false;
};

}  // namespace vadiz
