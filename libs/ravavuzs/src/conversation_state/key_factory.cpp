#include "vadiz/sdk_types/key_factory.h"

namespace vadiz {

ParticipantKeyCommon makeParticipantKeyCommon(std::uint8_t mode, const signaling::Participant& participant) {
    const std::int8_t device = participant.deviceIdx.value_or(0);
    switch (mode) {
        case kKeyModeInternal: {
            ParticipantKeyInternal key;
            key.id = participant.id.value_or(0);
            key.type = static_cast<ParticipantType>(participant.idType.value_or(signaling::ParticipantType::USER));
            key.deviceIdx = device;
            return key;
        }
        case kKeyModeExternal: {
            if (!participant.externalId) {
                return ParticipantKeyExternal{};
            }
            return ParticipantKeyExternal{participant.externalId->id, participant.externalId->type, device};
        }
        case kKeyModeOrbo: {
            if (!participant.externalId) {
                return ParticipantKeyOrbo{};
            }
            return toOrboParticipantKey(
                ParticipantKeyExternal{participant.externalId->id, participant.externalId->type, device});
        }
        default:
            return {};
    }
}

VideoStreamKeyCommon getVideoStreamKey(std::uint8_t mode, const ParticipantKeyCommon& participantKey,
                                       VideoSourceType source, const MovieKeyCommon& movieKey) {
    // An invalid movie key counts as none.
    const MovieKeyCommon movie = movieKey ? movieKey : MovieKeyCommon{};
    switch (mode) {
        case kKeyModeInternal:
            return getVideoStreamKey(VideoStreamKeyKind::Internal, participantKey, source, movie);
        case kKeyModeExternal:
            return getVideoStreamKey(VideoStreamKeyKind::External, participantKey, source, movie);
        case kKeyModeOrbo:
            return getVideoStreamKey(VideoStreamKeyKind::Orbo, participantKey, source, movie);
        default:
            return {};
    }
}

}  // namespace vadiz
