#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vadiz/encoded_conversation_params.h"

namespace vadiz::test {

// Layout of one fuzz input: a mode byte, then what the mode stands for.
//   'T' the whole "conversation_params" text ("<size>:<base64>");
//   'B' a declared size (4 bytes, little-endian) and a raw LZ4 block;
//   'J' a JSON text, compressed and encoded with its exact size.
// Different modes let mutations reach every stage of the decoder.
std::optional<EncodedConversationParams> fuzzInputToEncoded(std::string_view input);

std::string textFuzzInput(std::string_view conversationParamsText);
std::string blockFuzzInput(std::int32_t declaredSize, std::string_view block);
std::string jsonFuzzInput(std::string_view json);

}  // namespace vadiz::test
