#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "std_utils/url.h"
#include "vadiz/events/call_event_dispatcher.h"
#include "vadiz/network/websocket_client_base.h"
#include "vadiz/signaling/command_writer.h"
#include "vadiz/sdk_init_settings.h"

namespace vadiz::signaling {

class MessageDispatcher;

// The call's connection to its signaling server: a TLS WebSocket whose URL
// carries this client's identification and capabilities, every received text
// handed to the message dispatcher, and reconnection after a dropped session
// (at once, then after doubling delays, until the give-up window has passed).
// Each session change is raised as events::SignalingConnection.
//
// Created by the SDK with std::make_shared and shared with the message
// dispatcher; the command send path writes commands through it as its
// signaling writer. connect and stopAsync
// run on the SDK's thread; the hooks and reconnect on the network thread's
// client strand. The event and message dispatchers must outlive the client.
class WebSocketClient : public WebSocketClientBase, public ICommandWriter {
public:
  // The strings go into every connection URL; `proxyAddress`, `proxyPort`
  // and `config` go to the base unchanged.
  WebSocketClient(std::string appVersion, std::string locale, std::string device, std::string platform,
                  EventDispatcher& eventDispatcher, MessageDispatcher& messageDispatcher,
                  const SDKInitSettings& initSettings, std::optional<std::string> proxyAddress,
                  std::uint16_t proxyPort, Config config);
  ~WebSocketClient() override;

  // Builds the connection URL from `endpoint` and starts the network thread
  // on it. The client must not be running (stopAsync and join first). URL
  // errors (std::runtime_error) reach the caller, with nothing started.
  void connect(std_utils::URL endpoint, std::string_view clientType, std::int64_t peerId);

  // One attempt on a fresh session, with "tgt=retry" and the dispatcher's
  // highest stamp as "recoverTs". Client strand.
  void reconnect();

  // No more reconnection; closes the session with code 1000.
  void stopAsync() override;

  // ICommandWriter: one text frame on the current session; `timeout` limits
  // the write.
  boost::future<void> sendAsync(std::string text, std::string description,
                                std::optional<std::chrono::nanoseconds> timeout) override;

  // The "capabilities" mask: bits 0, 1, 3, 4, 5 always, plus the numbers of
  // the switches that are set.
  static std::uint64_t capabilityMask(const SDKInitSettings& settings);

  // The URL of the current call as connect built it; empty before connect.
  // Read it only while the client is not running.
  const std_utils::URL& url() const { return m_url; }

protected:
  void handleMessageImpl(std::string message) override;
  void handleSessionDownImpl() override;
  void handleSessionUpImpl() override;

private:
  void raiseSignalingConnection(bool connected, bool reconnectTimedOut);

  std::string m_appVersion;
  std::string m_locale;
  std::string m_device;
  std::string m_platform;
  SDKInitSettings m_initSettings;
  EventDispatcher& m_eventDispatcher;
  MessageDispatcher& m_messageDispatcher;
  std_utils::URL m_url;
  // Cleared before the base is asked to stop, so that a session-down or a
  // waiting attempt running afterwards sees it.
  std::atomic<bool> m_reconnectEnabled{false};
  // Client strand only (and connect, before the network thread starts).
  std::optional<std::chrono::milliseconds> m_nextReconnectDelay;
  std::optional<std::chrono::steady_clock::time_point> m_firstSessionDownTime;
};

}  // namespace vadiz::signaling
