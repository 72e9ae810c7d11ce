#include "vadiz/participant_state.h"

#include <algorithm>
#include <tuple>

#include "vadiz/common/assert.h"

namespace vadiz {
namespace {

// Orders two movie keys of the same alternative by their value; keys of
// different alternatives are ordered by the alternative first.
bool movieKeyLess(const MovieKeyCommon& a, const MovieKeyCommon& b) {
    if (a.index() != b.index()) {
        return a.index() < b.index();
    }
    if (a.isInternal()) {
        return a.internal().id < b.internal().id;
    }
    if (a.isExternal()) {
        return a.external().id < b.external().id;
    }
    if (a.isOrbo()) {
        const auto& ka = a.orbo();
        const auto& kb = b.orbo();
        if (ka.videoId != kb.videoId) {
            return ka.videoId < kb.videoId;
        }
        return ka.owner.value() < kb.owner.value();
    }
    return false;
}

}  // namespace

bool operator<(const ParticipantState::MovieEntry& a, const ParticipantState::MovieEntry& b) {
    if (a.source != b.source) {
        return a.source < b.source;
    }
    return movieKeyLess(a.movieKey, b.movieKey);
}

bool operator==(const ParticipantState& a, const ParticipantState& b) {
    VADIZ_ASSERT(std::is_sorted(a.movieKeys.begin(), a.movieKeys.end()) &&
                 std::is_sorted(b.movieKeys.begin(), b.movieKeys.end()));
    return std::tie(a.key, a.networkStatus, a.state, a.networkGood, a.roles, a.muteStates, a.unmuteOptions,
                    a.mediaAllowed, a.roomId, a.inRoom, a.drawAttention, a.restricted, a.audioEnabled,
                    a.videoEnabled, a.screenSharingEnabled, a.audioSharingEnabled, a.handRaised, a.animojiEnabled,
                    a.talking, a.movieKeys, a.decorativeKey) ==
           std::tie(b.key, b.networkStatus, b.state, b.networkGood, b.roles, b.muteStates, b.unmuteOptions,
                    b.mediaAllowed, b.roomId, b.inRoom, b.drawAttention, b.restricted, b.audioEnabled,
                    b.videoEnabled, b.screenSharingEnabled, b.audioSharingEnabled, b.handRaised, b.animojiEnabled,
                    b.talking, b.movieKeys, b.decorativeKey);
}

}  // namespace vadiz
