#include "peer_connection/candidate_attribute.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

namespace webrtc {

namespace {

std::vector<std::string_view> splitSpaces(std::string_view text) {
  std::vector<std::string_view> tokens;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t start = text.find_first_not_of(' ', pos);
    if (start == std::string_view::npos) break;
    const size_t end = std::min(text.find(' ', start), text.size());
    tokens.push_back(text.substr(start, end - start));
    pos = end;
  }
  return tokens;
}

template <class T>
bool toNumber(std::string_view text, T* value) {
  if (text.empty()) return false;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), *value);
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool isIceChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// SDP names the types after how the address was found; the agent after where.
std::string typeFromSdp(std::string_view type) {
  if (type == "host") return cricket::LOCAL_PORT_TYPE;
  if (type == "srflx") return cricket::STUN_PORT_TYPE;
  if (type == "prflx") return cricket::PRFLX_PORT_TYPE;
  if (type == "relay") return cricket::RELAY_PORT_TYPE;
  return {};
}

const char* typeToSdp(const std::string& type) {
  if (type == cricket::STUN_PORT_TYPE) return "srflx";
  if (type == cricket::PRFLX_PORT_TYPE) return "prflx";
  if (type == cricket::RELAY_PORT_TYPE) return "relay";
  return "host";
}

bool fail(std::string* error, std::string reason) {
  if (error != nullptr) *error = std::move(reason);
  return false;
}

}  // namespace

bool CandidateAttribute::Parse(std::string_view text, cricket::Candidate* candidate, std::string* error) {
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
  if (text.starts_with("a=")) text.remove_prefix(2);
  constexpr std::string_view kPrefix = "candidate:";
  if (!text.starts_with(kPrefix)) return fail(error, "Expect line: candidate:<candidate-str>");
  text.remove_prefix(kPrefix.size());

  const std::vector<std::string_view> tokens = splitSpaces(text);
  if (tokens.size() < 8) return fail(error, "Expect at least 8 fields in a candidate");

  cricket::Candidate parsed;
  const std::string_view foundation = tokens[0];
  if (foundation.size() > 32 || !std::all_of(foundation.begin(), foundation.end(), isIceChar)) {
    return fail(error, "Invalid foundation");
  }
  parsed.set_foundation(foundation);

  int component = 0;
  if (!toNumber(tokens[1], &component) || component < 1 || component > 256) {
    return fail(error, "Invalid component id");
  }
  parsed.set_component(component);

  const std::string protocol = lower(tokens[2]);
  if (protocol != "udp" && protocol != "tcp" && protocol != "ssltcp" && protocol != "tls") {
    return fail(error, "Unsupported transport type: " + std::string(tokens[2]));
  }
  parsed.set_protocol(protocol);

  std::uint32_t priority = 0;
  if (!toNumber(tokens[3], &priority)) return fail(error, "Invalid priority");
  parsed.set_priority(priority);

  const std::string_view host = tokens[4];
  if (host.empty()) return fail(error, "Invalid connection address");
  int port = 0;
  if (!toNumber(tokens[5], &port) || port < 0 || port > 65535) return fail(error, "Invalid port");
  parsed.set_address(rtc::SocketAddress(host, port));

  if (tokens[6] != "typ") return fail(error, "Expect \"typ\" after the port");
  const std::string type = typeFromSdp(tokens[7]);
  if (type.empty()) return fail(error, "Unsupported candidate type: " + std::string(tokens[7]));
  parsed.set_type(type);

  // The rest comes in name/value pairs; unknown ones are extensions to skip.
  if ((tokens.size() - 8) % 2 != 0) return fail(error, "Expect name/value pairs after the candidate type");
  std::string relatedHost;
  int relatedPort = -1;
  for (size_t i = 8; i + 1 < tokens.size(); i += 2) {
    const std::string_view name = tokens[i];
    const std::string_view value = tokens[i + 1];
    if (name == "raddr") {
      relatedHost = std::string(value);
    } else if (name == "rport") {
      if (!toNumber(value, &relatedPort) || relatedPort < 0 || relatedPort > 65535) {
        return fail(error, "Invalid related port");
      }
    } else if (name == "tcptype") {
      if (value != "active" && value != "passive" && value != "so") return fail(error, "Invalid TCP candidate type");
      parsed.set_tcptype(value);
    } else if (name == "generation") {
      std::uint32_t generation = 0;
      if (!toNumber(value, &generation)) return fail(error, "Invalid generation");
      parsed.set_generation(generation);
    } else if (name == "ufrag") {
      parsed.set_username(value);
    } else if (name == "network-id") {
      std::uint16_t id = 0;
      if (!toNumber(value, &id)) return fail(error, "Invalid network id");
      parsed.set_network_id(id);
    } else if (name == "network-cost") {
      std::uint16_t cost = 0;
      if (!toNumber(value, &cost)) return fail(error, "Invalid network cost");
      parsed.set_network_cost(cost);
    }
  }
  if (relatedHost.empty() != (relatedPort < 0)) return fail(error, "Expect raddr and rport together");
  if (!relatedHost.empty()) parsed.set_related_address(rtc::SocketAddress(relatedHost, relatedPort));
  if (protocol == "tcp" && parsed.tcptype().empty() && parsed.address().port() != 9) {
    // RFC 6544 allows the type to be left out only for active candidates
    // (port 9); accept it as the agents in the field do.
    parsed.set_tcptype("passive");
  }

  *candidate = std::move(parsed);
  return true;
}

std::string CandidateAttribute::Format(const cricket::Candidate& candidate, bool upperCaseProtocol) {
  std::string protocol = candidate.protocol().empty() ? "udp" : candidate.protocol();
  if (upperCaseProtocol) {
    std::transform(protocol.begin(), protocol.end(), protocol.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  }
  const auto host = [](const rtc::SocketAddress& address) {
    return address.ipaddr().IsNil() ? address.hostname() : address.ipaddr().ToString();
  };
  std::string text = "candidate:" + candidate.foundation() + " " + std::to_string(candidate.component()) + " " +
                     protocol + " " + std::to_string(candidate.priority()) + " " + host(candidate.address()) + " " +
                     std::to_string(candidate.address().port()) + " typ " + typeToSdp(candidate.type());
  if (!candidate.related_address().IsNil()) {
    text += " raddr " + host(candidate.related_address()) + " rport " +
            std::to_string(candidate.related_address().port());
  }
  if (!candidate.tcptype().empty()) text += " tcptype " + candidate.tcptype();
  text += " generation " + std::to_string(candidate.generation());
  if (!candidate.username().empty()) text += " ufrag " + candidate.username();
  if (candidate.network_id() != 0) text += " network-id " + std::to_string(candidate.network_id());
  if (candidate.network_cost() != 0) text += " network-cost " + std::to_string(candidate.network_cost());
  return text;
}

}  // namespace webrtc
