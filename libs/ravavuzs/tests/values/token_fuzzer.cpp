// Wire tokens from peers and the media server: every byte string must read
// without a crash, and whatever reads as a key must write back to a token that
// reads as the same key.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "vadiz/participant_key.h"
#include "vadiz/stream_key.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    if (const auto key = vadiz::parseParticipantKeyInternal(text)) {
        const bool writable = key->type == vadiz::ParticipantType::USER || key->type == vadiz::ParticipantType::GROUP;
        if (writable && vadiz::parseParticipantKeyInternal(vadiz::toParticipantToken(*key)) != key) std::abort();
        static_cast<void>(vadiz::toString(*key));
    }

    if (const auto stream = vadiz::parseVideoStreamKeyInternal(text)) {
        const auto type = stream->participantKey.type;
        const bool writable = (type == vadiz::ParticipantType::USER || type == vadiz::ParticipantType::GROUP) &&
                              stream->source != vadiz::VideoSourceType::UNKNOWN;
        const bool moviePart =
            stream->source == vadiz::VideoSourceType::MOVIE || stream->source == vadiz::VideoSourceType::STREAM;
        if (writable && (moviePart || stream->movieKey.id == 0) &&
            vadiz::parseVideoStreamKeyInternal(vadiz::toStreamToken(*stream)) != stream) {
            std::abort();
        }
        static_cast<void>(vadiz::toDescription(*stream, false));
    }

    static_cast<void>(vadiz::parseMovieKeyOrbo(text));
    const std::string owned(text);
    static_cast<void>(vadiz::toOrboParticipantKey({owned, vadiz::ExternalIdType::ORBO, 1}));
    static_cast<void>(vadiz::getNumericId(vadiz::ParticipantKeyCommon(
        vadiz::ParticipantKeyExternal{owned, vadiz::ExternalIdType::ORBO, 0})));
    return 0;
}
