#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vadiz {

// Conversation parameters as the queue-poll incoming-call event carries them:
// base64 text of one raw LZ4 block and the length of the JSON text inside it.
// A plain value handed unchanged from the call adaptor to the REST client.
struct EncodedConversationParams {
    std::string data;
    std::int32_t size = 0;

    friend bool operator==(const EncodedConversationParams&, const EncodedConversationParams&) = default;
};

// Reads the "conversation_params" text of an incoming-call event, "<size>:<base64>".
// Any other shape gives no value, so the call falls back to the REST request.
std::optional<EncodedConversationParams> parseEncodedConversationParams(std::string_view text);

}  // namespace vadiz
