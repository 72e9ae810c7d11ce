#include "peer_connection/ice_server_urls.h"

#include <glib.h>

#include <charconv>
#include <string_view>

namespace webrtc {

namespace {

std::string uriEscape(const std::string& text) {
  gchar* escaped = g_uri_escape_string(text.c_str(), nullptr, FALSE);
  std::string out = escaped != nullptr ? escaped : "";
  g_free(escaped);
  return out;
}

bool validPort(std::string_view text) {
  int port = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), port);
  return !text.empty() && result.ec == std::errc() && result.ptr == text.data() + text.size() && port > 0 &&
         port <= 65535;
}

// "host", "host:port", "[v6]" or "[v6]:port" to host text and port (the
// default when absent); false when malformed.
bool splitHostPort(std::string_view text, int defaultPort, std::string* hostPort) {
  std::string_view host;
  std::string_view port;
  if (text.starts_with('[')) {
    const size_t close = text.find(']');
    if (close == std::string_view::npos) return false;
    host = text.substr(0, close + 1);
    std::string_view rest = text.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return false;
      port = rest.substr(1);
    }
  } else {
    const size_t colon = text.find(':');
    host = text.substr(0, colon);
    if (colon != std::string_view::npos) port = text.substr(colon + 1);
  }
  if (host.empty() || host.find_first_of(" @/?#") != std::string_view::npos) return false;
  if (!port.empty() && !validPort(port)) return false;
  *hostPort = std::string(host) + ":" + (port.empty() ? std::to_string(defaultPort) : std::string(port));
  return true;
}

}  // namespace

RTCErrorOr<IceServerUrls::Converted> IceServerUrls::Convert(const PeerConnectionInterface::IceServers& servers) {
  Converted converted;
  for (const auto& server : servers) {
    std::vector<std::string> urls = server.urls;
    if (urls.empty() && !server.uri.empty()) urls.push_back(server.uri);
    for (const std::string& url : urls) {
      const size_t colon = url.find(':');
      if (colon == std::string::npos) return RTCError(RTCErrorType::SYNTAX_ERROR, "ICE server URL without a scheme: " + url);
      const std::string scheme = url.substr(0, colon);
      std::string_view rest = std::string_view(url).substr(colon + 1);
      if (rest.starts_with("//")) rest.remove_prefix(2);  // some callers write stun://
      std::string query;
      const size_t question = rest.find('?');
      if (question != std::string_view::npos) {
        query = std::string(rest.substr(question + 1));
        rest = rest.substr(0, question);
      }
      const bool secure = scheme == "stuns" || scheme == "turns";
      std::string hostPort;
      if (!splitHostPort(rest, secure ? 5349 : 3478, &hostPort)) {
        return RTCError(RTCErrorType::SYNTAX_ERROR, "malformed ICE server URL: " + url);
      }
      if (scheme == "stun" || scheme == "stuns") {
        if (!query.empty()) return RTCError(RTCErrorType::SYNTAX_ERROR, "a STUN URL takes no query: " + url);
        if (converted.stun.empty()) converted.stun = "stun://" + hostPort;
      } else if (scheme == "turn" || scheme == "turns") {
        if (!query.empty() && query != "transport=udp" && query != "transport=tcp") {
          return RTCError(RTCErrorType::SYNTAX_ERROR, "unknown TURN transport: " + url);
        }
        if (server.username.empty() || server.password.empty()) {
          return RTCError(RTCErrorType::INVALID_PARAMETER, "TURN server without credentials: " + url);
        }
        converted.turn.push_back(scheme + "://" + uriEscape(server.username) + ":" + uriEscape(server.password) +
                                 "@" + hostPort + (query.empty() ? "" : "?" + query));
      } else {
        return RTCError(RTCErrorType::SYNTAX_ERROR, "unknown ICE server scheme: " + url);
      }
    }
  }
  return converted;
}

}  // namespace webrtc
