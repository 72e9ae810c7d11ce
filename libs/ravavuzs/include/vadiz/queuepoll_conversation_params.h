#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vadiz/api/lumo/ice_server.h"
#include "vadiz/encoded_conversation_params.h"

namespace cereal {
class JSONInputArchive;
}  // namespace cereal

namespace vadiz {

// The JSON object inside the queue-poll form, member for member: client type,
// signaling endpoint, token, STUN URLs, TURN URLs, TURN user name and TURN
// credential, each named by its key. Every member is required and a string.
struct QueuePollConversationParams {
    std::string srcp;
    std::string wse;
    std::string tkn;
    std::string stne;
    std::string trne;
    std::string trnu;
    std::string trnp;

    friend bool operator==(const QueuePollConversationParams&, const QueuePollConversationParams&) = default;
};

// Reads the members in declaration order; a missing or non-string one throws
// vadiz::StructCerealizationError with the JSON library's text, leaving the
// members read before it filled. Extra members are ignored.
void loadJson(cereal::JSONInputArchive& ar, QueuePollConversationParams& record);

// The decompressed document is seven short texts; anything claiming more is
// not ours and must not make us allocate for it.
inline constexpr std::int32_t kMaxQueuepollConversationParamsSize = 256 * 1024;
// Room for the base64 of the largest block LZ4 can make of that, with line breaks.
inline constexpr std::size_t kMaxQueuepollConversationParamsEncodedLength = 2 * 1024 * 1024;

// Decodes the queue-poll form (base64, raw LZ4 block, JSON object of seven
// texts) into the parameters of an incoming call. Throws on any fault after
// logging it at critical level; the outputs are written only on success.
// No shared state: callable from any thread.
void decodeQueuepollConversationParams(const EncodedConversationParams& encoded,
                                       std::string& endpoint,
                                       std::vector<api::lumo::IceServer>& iceServers,
                                       std::int8_t& deviceIdx,
                                       std::string& token,
                                       std::string& clientType);

// The decoder's five outputs as one record.
struct QueuepollConversationParams {
    std::string endpoint;
    std::vector<api::lumo::IceServer> iceServers;
    std::int8_t deviceIdx = 0;
    std::string token;
    std::string clientType;

    friend bool operator==(const QueuepollConversationParams&, const QueuepollConversationParams&) = default;
};

// What the incoming-call path of the REST client does with the encoded form:
// the decoded parameters when they are present, decode cleanly and are
// complete enough to connect with (endpoint, ICE servers, token and client
// type all non-empty); otherwise no value, and the caller asks the REST API.
// Never throws for bad input.
std::optional<QueuepollConversationParams> usableQueuepollConversationParams(
    const std::optional<EncodedConversationParams>& encoded);

}  // namespace vadiz
