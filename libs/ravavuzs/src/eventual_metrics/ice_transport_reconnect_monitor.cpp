#include "vadiz/eventual_metrics/ice_transport_reconnect_monitor.h"

#include <spdlog/spdlog.h>

#include <memory>
#include <utility>

#include "api/peer_connection_interface.h"

namespace vadiz {

namespace {

// What the event tells the metrics.
constexpr int kReconnected = 1;
constexpr int kDisconnected = 2;

}  // namespace

IceTransportReconnectMonitor::Suspension::Suspension(IceTransportReconnectMonitor& monitor) : m_monitor(monitor) {
  m_monitor.m_enabled = false;
}

IceTransportReconnectMonitor::Suspension::~Suspension() {
  m_monitor.m_enabled = true;
}

IceTransportReconnectMonitor::IceTransportReconnectMonitor(EventDispatcher& eventDispatcher)
    : m_eventDispatcher(eventDispatcher) {}

void IceTransportReconnectMonitor::setDataChannel(rtc::scoped_refptr<webrtc::DataChannelInterface> dataChannel) {
  m_dataChannel = std::move(dataChannel);
}

void IceTransportReconnectMonitor::resetDataChannel() {
  m_dataChannel = nullptr;
}

void IceTransportReconnectMonitor::onIceConnectionChange(int state) {
  if (!m_enabled) return;
  switch (state) {
    case webrtc::PeerConnectionInterface::kIceConnectionConnected:
      if (m_disconnected) {
        spdlog::info("ICE transport reconnected");
        emit(kReconnected);
      }
      m_disconnected = false;
      break;
    case webrtc::PeerConnectionInterface::kIceConnectionDisconnected:
      // A closed data channel means the peer is going away on purpose, not
      // that the transport dropped out.
      if (m_dataChannel && m_dataChannel->state() == webrtc::DataChannelInterface::kClosed) return;
      spdlog::info("ICE transport disconnected");
      m_disconnected = true;
      emit(kDisconnected);
      break;
    default:
      break;
  }
}

void IceTransportReconnectMonitor::emit(int reconnectState) {
  auto event = std::make_shared<events::IceTransportReconnectStats>();
  event->reconnectState = reconnectState;
  m_eventDispatcher.dispatch(std::move(event));
}

}  // namespace vadiz
