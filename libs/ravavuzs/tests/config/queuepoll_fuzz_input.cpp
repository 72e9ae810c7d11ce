#include "queuepoll_fuzz_input.h"

#include <cstring>

#include "queuepoll_test_support.h"
#include "vadiz/queuepoll_conversation_params.h"

namespace vadiz::test {

std::optional<EncodedConversationParams> fuzzInputToEncoded(std::string_view input) {
    if (input.empty()) {
        return std::nullopt;
    }
    const auto rest = input.substr(1);
    switch (input.front()) {
    case 'T':
        return parseEncodedConversationParams(rest);
    case 'B': {
        if (rest.size() < 4) {
            return std::nullopt;
        }
        std::uint32_t declared = 0;
        for (int i = 3; i >= 0; --i) {
            declared = (declared << 8) | static_cast<std::uint8_t>(rest[static_cast<std::size_t>(i)]);
        }
        std::int32_t size = 0;
        std::memcpy(&size, &declared, sizeof(size));
        return EncodedConversationParams{base64(std::string(rest.substr(4))), size};
    }
    case 'J':
        if (rest.size() > static_cast<std::size_t>(kMaxQueuepollConversationParamsSize)) {
            return std::nullopt;
        }
        return encodeQueuepoll(std::string(rest));
    default:
        return std::nullopt;
    }
}

std::string textFuzzInput(std::string_view conversationParamsText) {
    return "T" + std::string(conversationParamsText);
}

std::string blockFuzzInput(std::int32_t declaredSize, std::string_view block) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &declaredSize, sizeof(bits));
    std::string input = "B";
    for (int i = 0; i < 4; ++i) {
        input += static_cast<char>((bits >> (8 * i)) & 0xff);
    }
    input += block;
    return input;
}

std::string jsonFuzzInput(std::string_view json) {
    return "J" + std::string(json);
}

}  // namespace vadiz::test
