// How a participant enters the model outside the server's descriptions (an
// invitation the local user just sent) and the one way out of it, plus the
// speaking flag that the transport's own audio analysis sets.

#include <memory>
#include <utility>

#include <spdlog/spdlog.h>

#include "vadiz/common/assert.h"
#include "vadiz/conversation_state.h"

namespace vadiz {

void ConversationState::addParticipantPlaceholder(const ParticipantKeyInternal& key,
                                                  std::optional<signaling::ExternalId> externalId,
                                                  signaling::ParticipantCallState state) {
    if (m_participants.contains(key)) {
        spdlog::error("Trying to add an already existing {}", toString(key));
        return;
    }
    ParticipantRecord record;
    record.conversation = this;
    record.participant = makeDefaultParticipant(key);
    record.participant.externalId = externalId;
    record.participant.state = state;
    const auto stored = insertOrUpdate(key, std::move(externalId), std::move(record)).first;
    m_eventDispatcher.dispatch(makeParticipantUpdatedEvent(stored->second));
}

ConversationState::ParticipantMap::iterator ConversationState::eraseParticipant(ParticipantMap::iterator entry,
                                                                                signaling::HangupReason reason) {
    const ParticipantKeyInternal key = entry->first;
    const bool isSelf = key == m_selfKey;
    if (!VADIZ_ASSERT_MSG(!isSelf, "Trying to remove self key")) {
        spdlog::error("Trying to remove self key");
        return std::next(entry);
    }

    const ParticipantRecord& record = entry->second;
    // The owner knows participants by the key the application sees; going
    // there and back checks that the application could have known this one.
    const ParticipantKeyCommon commonKey = toCommonKey(record.participant);
    const ParticipantKeyInternal ownerKey = toInternalKey(commonKey);
    if (!ownerKey) {
        spdlog::warn("On erasing participant: can not convert the common participant key '{}' to an internal key",
                     toString(commonKey));
    } else {
        m_owner.eraseParticipant(ownerKey);
    }

    if (const auto& externalId = record.participant.externalId) {
        // The reverse indexes keep their first owner: an entry that another
        // participant owns stays with it.
        const ParticipantKeyExternal external{externalId->id, externalId->type,
                                              record.participant.deviceIdx.value_or(0)};
        if (const ParticipantKeyOrbo orbo = toOrboParticipantKey(external)) {
            if (const auto it = m_orboKeys.find(orbo); it != m_orboKeys.end() && it->second == key) {
                m_orboKeys.erase(it);
            }
        }
        if (const auto it = m_externalKeys.find(external); it != m_externalKeys.end() && it->second == key) {
            m_externalKeys.erase(it);
        }
    }

    if (const auto room = m_rooms.find(record.roomId); room != m_rooms.end()) {
        room->second.participants.erase(key);
    }

    const auto next = m_participants.erase(entry);
    m_waitingParticipants.erase(key);
    m_speakingParticipants.erase(key);
    m_stalledParticipants.erase(key);
    if (m_pinnedParticipant == key) {
        m_pinnedParticipant.reset();
    }

    auto event = std::make_shared<events::ParticipantLeft>();
    event->participant = commonKey;
    event->reason = static_cast<std::uint8_t>(reason);
    m_eventDispatcher.dispatch(std::move(event));
    return next;
}

void ConversationState::onParticipantAudioActivity(const events::ParticipantAudioActivity& event) {
    const auto it = findParticipant(event.participant, "vadiz::events::ParticipantAudioActivity");
    if (it == m_participants.end()) {
        return;
    }
    it->second.speaking = event.speaking ? 1 : 0;
    m_eventDispatcher.dispatch(makeParticipantUpdatedEvent(it->second));
}

}  // namespace vadiz
