// Waiting hall lists: every listed waiting user becomes a restricted
// participant record, the application gets their states in one batch, and
// restricted users who left the hall leave the model.

#include <memory>
#include <utility>

#include <spdlog/spdlog.h>

#include "vadiz/conversation_state.h"
#include "vadiz/events/participant_events.h"

namespace vadiz {

void ConversationState::updateWaitingParticipants(const std::vector<signaling::WaitingHallParticipant>& list,
                                                  std::string_view context, std::int32_t totalCount,
                                                  bool additive) {
    if (&list != &m_waitingList) {
        m_waitingList = list;
    }
    setWaitingTotalCount(totalCount);

    auto batch = std::make_shared<events::ParticipantUpdateBatch>();
    batch->reserve(m_waitingList.size());
    ParticipantKeySet listed;
    listed.reserve(m_waitingList.size());

    for (const auto& entry : m_waitingList) {
        const auto parsed = parseParticipantKeyInternal(entry.id.id);
        if (!parsed || !*parsed) {
            spdlog::error("Received {} with invalid CompositeEntityId: '{}'", context, entry.id.id);
            continue;
        }
        // Waiting users are people, not devices: the record is kept without
        // the device, and so is the known waiting key, so that every known
        // key has its record.
        const ParticipantKeyInternal key{parsed->id, parsed->type, 0};
        listed.insert(key);
        if (!additive) {
            m_waitingParticipants.erase(key);
        }

        ParticipantRecord record;
        record.conversation = this;
        record.participant = makeDefaultParticipant(key);
        record.participant.externalId = entry.externalId;
        record.participant.restricted = true;
        const auto stored = insertOrUpdate(key, entry.externalId, std::move(record)).first;
        batch->append(toParticipantState(stored->second));
    }

    if (!additive) {
        // Whoever is still known from before has left the hall; those let in
        // meanwhile (no longer restricted) stay in the call.
        std::vector<ParticipantKeyInternal> departed;
        for (const auto& key : m_waitingParticipants) {
            const auto found = m_participants.find(key);
            if (found != m_participants.end() && found->second.participant.restricted.value_or(false)) {
                departed.push_back(key);
            }
        }
        for (const auto& key : departed) {
            removeParticipant(key, signaling::HangupReason::HUNGUP);
        }
    }

    m_eventDispatcher.dispatch(std::move(batch));

    if (additive) {
        m_waitingParticipants.insert(listed.begin(), listed.end());
    } else {
        m_waitingParticipants = std::move(listed);
    }
}

void ConversationState::updateChatRoom(const signaling::ChatRoomSummary& chatRoom, std::string_view context) {
    static const std::vector<signaling::WaitingHallParticipant> kNone;
    updateWaitingParticipants(chatRoom.firstParticipants ? *chatRoom.firstParticipants : kNone, context,
                              chatRoom.totalCount, false);
    requestChatRoom();
}

}  // namespace vadiz
