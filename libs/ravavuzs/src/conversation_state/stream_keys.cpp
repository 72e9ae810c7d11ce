// Conversions between the model's stream keys and the keys the application
// knows, and the per-frame checks of the call implementation. All read-only:
// callers hold the SDK state's lock, shared at least.

#include "vadiz/common/assert.h"
#include "vadiz/conversation_state.h"
#include "vadiz/sdk_types/key_factory.h"

namespace vadiz {

MovieKeyCommon ConversationState::makeMovieKey(std::uint8_t mode, std::int64_t movieId,
                                               const std::optional<std::string>& externalMovieId) {
    switch (mode) {
        case kKeyModeInternal:
            return MovieKeyInternal{movieId};
        case kKeyModeExternal:
            return MovieKeyExternal{externalMovieId.value_or(std::string{})};
        case kKeyModeOrbo:
            return toOrboMovieKey(MovieKeyExternal{externalMovieId.value_or(std::string{})});
        default:
            return {};
    }
}

ParticipantKeyCommon ConversationState::makeDecorativeKey(std::uint8_t mode,
                                                          const signaling::Participant& participant) {
    const std::int8_t device = participant.deviceIdx.value_or(0);
    switch (mode) {
        case kKeyModeInternal: {
            std::optional<ParticipantKeyInternal> key;
            if (participant.decorativeUserId) {
                key = parseParticipantKeyInternal(*participant.decorativeUserId);
            }
            return key.value_or(ParticipantKeyInternal{});
        }
        case kKeyModeExternal: {
            const auto& external = participant.decorativeExternalUserId;
            if (!external) {
                return ParticipantKeyExternal{};
            }
            return ParticipantKeyExternal{external->id, external->type, device};
        }
        case kKeyModeOrbo: {
            const auto& external = participant.decorativeExternalUserId;
            if (!external) {
                return ParticipantKeyOrbo{};
            }
            return toOrboParticipantKey(ParticipantKeyExternal{external->id, external->type, device});
        }
        default:
            return {};
    }
}

ParticipantKeyCommon ConversationState::toCommonKey(const signaling::Participant& participant) const {
    return makeParticipantKeyCommon(m_owner.getParticipantKeyMode(), participant);
}

ParticipantKeyCommon ConversationState::toCommonKey(const ParticipantKeyInternal& key) const {
    const auto it = m_participants.find(key);
    if (it == m_participants.end()) {
        return {};
    }
    return toCommonKey(it->second.participant);
}

VideoStreamKeyCommon ConversationState::toCommonVideoStreamKey(const VideoStreamKeyInternal& key) const {
    const auto owner = m_participants.find(key.participantKey);
    if (owner == m_participants.end()) {
        return {};
    }
    const std::uint8_t mode = m_owner.getParticipantKeyMode();
    const ParticipantKeyCommon participant = toCommonKey(owner->second.participant);
    if (key.movieKey.id == 0) {
        return getVideoStreamKey(mode, participant, key.source);
    }
    const auto movie = m_movies.find(key);
    if (movie == m_movies.end() || movie->second.initiatorId.empty()) {
        return {};
    }
    return getVideoStreamKey(mode, participant, key.source,
                             makeMovieKey(mode, movie->second.movieId, movie->second.externalMovieId));
}

VideoStreamKeyInternal ConversationState::toInternalVideoStreamKey(const VideoStreamKeyCommon& key) const {
    const ParticipantKeyCommon participant = getParticipantKey(key);
    if (participant.isEmpty()) {
        return {};
    }
    const ParticipantKeyInternal owner = toInternalKey(participant);
    if (!owner) {
        return {};
    }
    const VideoSourceType source = getSourceType(key);
    const MovieKeyCommon movieKey = getMovieKey(key);
    if (movieKey) {
        const std::int64_t movieId = toInternalKey(movieKey);
        if (movieId == 0) {
            return {};
        }
        return VideoStreamKeyInternal(source, owner, MovieKeyInternal{movieId});
    }
    if (source == VideoSourceType::MOVIE || source == VideoSourceType::STREAM) {
        // A movie stream is named by its movie.
        return {};
    }
    return VideoStreamKeyInternal(source, owner);
}

AudioStreamKeyCommon ConversationState::toCommonAudioStreamKey(const AudioStreamKeyInternal& key) const {
    const auto owner = m_participants.find(key.participantKey);
    if (owner == m_participants.end()) {
        return {};
    }
    return AudioStreamKeyCommon(toCommonKey(owner->second.participant), key.source);
}

namespace {

template <class Check>
bool checkOwner(const ConversationState::ParticipantMap& participants, const ParticipantKeyInternal& owner,
                Check check) {
    const auto it = participants.find(owner);
    return it != participants.end() && check(it->second);
}

}  // namespace

bool ConversationState::isCameraOn(const ParticipantKeyInternal& owner) const {
    return checkOwner(m_participants, owner, [](const ParticipantRecord& record) {
        return isOn(record.participant.mediaSettings.isVideoEnabled);
    });
}

bool ConversationState::isScreenSharingOn(const ParticipantKeyInternal& owner) const {
    return checkOwner(m_participants, owner, [](const ParticipantRecord& record) {
        return isOn(record.participant.mediaSettings.isScreenSharingEnabled);
    });
}

bool ConversationState::isAnimojiOn(const ParticipantKeyInternal& owner) const {
    return checkOwner(m_participants, owner, [](const ParticipantRecord& record) {
        return isOn(record.participant.mediaSettings.isAnimojiEnabled);
    });
}

bool ConversationState::isSharingMovie(const ParticipantKeyInternal& owner, std::int64_t movieId) const {
    return checkOwner(m_participants, owner, [movieId](const ParticipantRecord& record) {
        const auto& infos = record.participant.movieShareInfos;
        if (!infos) {
            return false;
        }
        for (const auto& info : *infos) {
            if (info.movieId == movieId) {
                return true;
            }
        }
        return false;
    });
}

bool ConversationState::isSpeakingWithMicrophone(const ParticipantKeyInternal& owner) const {
    return checkOwner(m_participants, owner, [](const ParticipantRecord& record) {
        return record.speaking != 0 && isOn(record.participant.mediaSettings.isAudioEnabled);
    });
}

}  // namespace vadiz
