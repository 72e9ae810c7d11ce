#include "vadiz/signaling/websocket_client.h"

#include <array>
#include <exception>
#include <memory>
#include <utility>

#include <fmt/chrono.h>
#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "reconnect_schedule.h"
#include "vadiz/events/transport_events.h"
#include "vadiz/signaling/message_dispatcher.h"
#include "vadiz/ssl_cert_verify_config.h"

namespace vadiz::signaling {

namespace {

// Announced by every client, whatever its settings.
constexpr std::array<unsigned, 5> kBaseCapabilities{0, 4, 1, 3, 5};

}  // namespace

WebSocketClient::WebSocketClient(std::string appVersion, std::string locale, std::string device,
                                 std::string platform, EventDispatcher& eventDispatcher,
                                 MessageDispatcher& messageDispatcher, const SDKInitSettings& initSettings,
                                 std::optional<std::string> proxyAddress, std::uint16_t proxyPort, Config config)
    : WebSocketClientBase(std::move(config),
                          proxyAddress ? std::optional<std::string_view>(*proxyAddress) : std::nullopt, proxyPort),
      m_appVersion(std::move(appVersion)),
      m_locale(std::move(locale)),
      m_device(std::move(device)),
      m_platform(std::move(platform)),
      m_initSettings(initSettings),
      m_eventDispatcher(eventDispatcher),
      m_messageDispatcher(messageDispatcher) {
  spdlog::info("signaling::WebSocketClient SSLCertVerifyConfig: {}",
               toJsonText(WebSocketClientBase::config().sslCertVerifyConfig));
}

WebSocketClient::~WebSocketClient() {
  // The hooks use this object's members: no handler may run once they start
  // going away.
  stopAndJoin();
}

std::uint64_t WebSocketClient::capabilityMask(const SDKInitSettings& settings) {
  std::uint64_t mask = 0;
  for (const unsigned number : kBaseCapabilities) mask |= std::uint64_t{1} << number;
  const std::array<std::pair<bool, unsigned>, 6> switches{{{settings.capability2, 2},
                                                           {settings.capability9, 9},
                                                           {settings.capability6, 6},
                                                           {settings.capability8, 8},
                                                           {settings.capability10, 10},
                                                           {settings.capability15, 15}}};
  for (const auto& [on, number] : switches) {
    if (on) mask |= std::uint64_t{1} << number;
  }
  return mask;
}

void WebSocketClient::connect(std_utils::URL endpoint, std::string_view clientType, std::int64_t peerId) {
  m_url = std_utils::URL();
  m_reconnectEnabled.exchange(false);
  m_nextReconnectDelay.reset();
  m_firstSessionDownTime.reset();

  m_messageDispatcher.reset();

  m_url = std::move(endpoint);
  std_utils::setQueryParams(m_url,
                            {{"appVersion", m_appVersion},
                             {"device", m_device},
                             {"version", "5"},
                             {"platform", m_platform},
                             {"clientType", std::string(clientType)},
                             {"capabilities", fmt::format("{:X}", capabilityMask(m_initSettings))},
                             {"peerId", std::to_string(peerId)},
                             {"locale", m_locale}},
                            false);

  m_reconnectEnabled.exchange(true);
  runAsync(m_url);
}

void WebSocketClient::reconnect() {
  if (!m_reconnectEnabled.load()) {
    spdlog::info("Signaling WebSocket session down");
    return;
  }
  // Every attempt starts from the URL of connect, with the stamp of now.
  std_utils::URL url = m_url;
  const std::int64_t lastStamp = m_messageDispatcher.highestStamp().value_or(0);
  try {
    std_utils::setQueryParams(url, {{"tgt", "retry"}, {"recoverTs", std::to_string(lastStamp)}}, false);
  } catch (const std::exception& e) {
    // On the network thread an escaping exception would end the process;
    // the call cannot go on without a URL, so give up as if the window had
    // passed.
    spdlog::critical("Signaling WebSocket session down; reconnection URL failed: {}", e.what());
    raiseSignalingConnection(false, true);
    return;
  }
  spdlog::info("Signaling WebSocket session down; reconnecting");
  startSession(std::move(url));
}

boost::future<void> WebSocketClient::sendAsync(std::string text, std::string description,
                                               std::optional<std::chrono::nanoseconds> timeout) {
  std::optional<std::chrono::steady_clock::duration> timeLimit;
  if (timeout) timeLimit = std::chrono::duration_cast<std::chrono::steady_clock::duration>(*timeout);
  return WebSocketClientBase::sendAsync(std::move(text), std::move(description), timeLimit);
}

void WebSocketClient::stopAsync() {
  m_reconnectEnabled.exchange(false);
  WebSocketClientBase::stopAsync();
}

void WebSocketClient::handleMessageImpl(std::string message) {
  m_messageDispatcher.handleMessage(std::move(message));
}

void WebSocketClient::handleSessionDownImpl() {
  using std::chrono::milliseconds;
  const auto now = std::chrono::steady_clock::now();
  if (!m_firstSessionDownTime) m_firstSessionDownTime = now;

  if (!m_reconnectEnabled.load()) {
    spdlog::info("Signaling WebSocket session down");
    WebSocketClientBase::handleSessionDownImpl();
    return;
  }

  const milliseconds delay = m_nextReconnectDelay.value_or(milliseconds(0));
  if (isPastReconnectWindow(*m_firstSessionDownTime, now, delay, config().reconnectTimeout)) {
    spdlog::critical("Signaling WebSocket session down; reconnection attempts timed out after {}",
                     std::chrono::round<milliseconds>(now - *m_firstSessionDownTime));
    raiseSignalingConnection(false, true);
    WebSocketClientBase::handleSessionDownImpl();
    return;
  }

  spdlog::warn("Signaling WebSocket session down; attempt to reconnect in {}", delay);
  raiseSignalingConnection(false, false);

  if (!m_nextReconnectDelay) {
    reconnect();
    m_nextReconnectDelay = config().reconnectInitialDelay;
  } else {
    // The destructor joins the network thread before members go, so the
    // timer's function may hold the client by plain pointer.
    runAfter([this] { reconnect(); }, delay);
    m_nextReconnectDelay = nextReconnectDelay(delay, config().reconnectMaxDelay);
  }
  WebSocketClientBase::handleSessionDownImpl();
}

void WebSocketClient::handleSessionUpImpl() {
  m_firstSessionDownTime.reset();
  m_nextReconnectDelay.reset();
  spdlog::info("Signaling WebSocket session up");
  raiseSignalingConnection(true, false);
  WebSocketClientBase::handleSessionUpImpl();
}

void WebSocketClient::raiseSignalingConnection(bool connected, bool reconnectTimedOut) {
  auto event = std::make_shared<events::SignalingConnection>();
  event->connected = connected;
  event->reconnectTimedOut = reconnectTimedOut;
  m_eventDispatcher.dispatch(std::move(event));
}

}  // namespace vadiz::signaling
