// Notifications about single participants: chat messages (asking the server
// for a sender the model does not know), animated-avatar changes and
// decorative id changes. Runs on the internal task queue under the SDK
// state's exclusive lock; the get-participants answer comes back there too.

#include <spdlog/spdlog.h>

#include "vadiz/conversation_state.h"

namespace vadiz {

void ConversationState::update(const signaling::ChatMessage& message) {
    if (message.participantId == 0) {
        spdlog::error("On incoming chat message: invalid participant ID");
        return;
    }
    const ParticipantKeyInternal sender{message.participantId, static_cast<ParticipantType>(message.participantType),
                                        message.deviceIdx.value_or(0)};
    const auto* text = std::get_if<std::string>(&message.message.value());
    if (!text) {
        spdlog::error("On incoming chat message: empty text");
        return;
    }

    const auto known = findParticipant(sender, signaling::ChatMessage::kWireName);
    if (known != m_participants.end()) {
        m_eventDispatcher.dispatch(std::make_shared<events::ChatMessage>(
            events::ChatMessage{toCommonKey(known->second.participant), *text, message.direct}));
        return;
    }

    // The sender is not known yet: ask the server who it is and raise the
    // message once the answer has been stored.
    signaling::GetParticipants command;
    command.participantIds = std::vector<std::string>{toParticipantToken(sender, false)};
    signaling::CommandCallbacks<signaling::GetParticipants> callbacks;
    callbacks.onResponse = [this, text = *text, direct = message.direct,
                            sender](const signaling::GetParticipantsResponse& response) {
        if (response.participants.size() != 1) {
            spdlog::error("On incoming chat message: could not get participant; expected exactly 1");
            return;
        }
        const signaling::Participant& participant = response.participants.front();
        if (!participant.externalId || participant.externalId->id.empty()) {
            spdlog::error("On incoming chat message: invalid participant external ID");
            return;
        }
        m_eventDispatcher.dispatch(
            std::make_shared<events::ChatMessage>(events::ChatMessage{toCommonKey(participant), text, direct}));

        ParticipantRecord record;
        record.conversation = this;
        record.participant = participant;
        insertOrUpdate(sender, participant.externalId, std::move(record));
    };
    m_owner.requestParticipants(command, std::move(callbacks));
}

void ConversationState::update(const signaling::ParticipantAnimojiChanged& message) {
    const std::string context = fmt::format("'{}' notification", signaling::ParticipantAnimojiChanged::kWireName);
    const auto found = findParticipant(std::string_view(message.participantId), context);
    if (found == m_participants.end()) {
        return;
    }
    m_eventDispatcher.dispatch(std::make_shared<events::ParticipantAnimojiUpdated>(
        events::ParticipantAnimojiUpdated{toCommonKey(found->second.participant)}));
}

void ConversationState::update(const signaling::DecorativeParticipantIdChanged& message) {
    const auto found =
        findParticipant(std::string_view(message.participantId), signaling::DecorativeParticipantIdChanged::kWireName);
    if (found == m_participants.end()) {
        return;
    }
    auto& participant = found->second.participant;
    participant.decorativeUserId = message.decorativeParticipantId;
    participant.decorativeExternalUserId = message.decorativeExternalParticipantId;
    m_eventDispatcher.dispatch(makeParticipantUpdatedEvent(found->second));
}

}  // namespace vadiz
