// Participant roles (with the room reset a demotion brings), the one pinned
// participant of the call, and the reactions of the feedback notification.

#include <algorithm>
#include <memory>
#include <utility>

#include <spdlog/spdlog.h>

#include "vadiz/conversation_state.h"
#include "vadiz/sdk_types/key_factory.h"

namespace vadiz {
namespace {

bool holds(const std::vector<signaling::ParticipantRole>& roles, signaling::ParticipantRole role) {
    return std::find(roles.begin(), roles.end(), role) != roles.end();
}

bool holdsAdminRights(const std::vector<signaling::ParticipantRole>& roles) {
    return holds(roles, signaling::ParticipantRole::CREATOR) || holds(roles, signaling::ParticipantRole::ADMIN);
}

// What an unpin names: nobody, in the form the application expects.
ParticipantKeyCommon emptyKeyOfMode(std::uint8_t mode) {
    switch (mode) {
        case kKeyModeInternal:
            return ParticipantKeyInternal{};
        case kKeyModeExternal:
            return ParticipantKeyExternal{};
        case kKeyModeOrbo:
            return ParticipantKeyOrbo{OrboUserId(std::int64_t{0}), 0};
        default:
            return {};
    }
}

}  // namespace

std::optional<ParticipantRoles> ConversationState::getRoleFlags(const ParticipantRecord& record) {
    const auto& roles = record.participant.roles;
    if (!roles) {
        return std::nullopt;
    }
    ParticipantRoles flags;
    flags.admin = holds(*roles, signaling::ParticipantRole::ADMIN);
    flags.creator = holds(*roles, signaling::ParticipantRole::CREATOR);
    return flags;
}

void ConversationState::setParticipantRoles(const std::vector<signaling::ParticipantRole>& roles, bool revoke,
                                            const ParticipantKeyInternal& key) {
    // Losing admin rights may hide movies of other rooms from the local user.
    std::optional<SelfRoomGuard> selfGuard;
    if (key == m_selfKey) {
        selfGuard.emplace(*this);
    }

    const auto it = m_participants.find(key);
    if (it == m_participants.end()) {
        spdlog::error("On setting participant roles: key {} not found", toString(key));
        return;
    }
    ParticipantRecord& record = it->second;
    auto& current = record.participant.roles;

    bool demoted = false;
    if (!revoke) {
        if (current) {
            demoted = holdsAdminRights(*current) && !holdsAdminRights(roles);
        }
        current = roles;
    } else {
        if (!current) {
            return;
        }
        bool changed = false;
        for (const auto role : roles) {
            const auto found = std::find(current->begin(), current->end(), role);
            if (found == current->end()) {
                continue;
            }
            current->erase(found);
            changed = true;
            demoted = demoted || role == signaling::ParticipantRole::ADMIN;
        }
        if (!changed) {
            return;
        }
    }
    m_eventDispatcher.dispatch(makeParticipantUpdatedEvent(record));

    // An assignment is the organisers' choice that only admins keep.
    if (demoted && record.roomId != kMainRoomId) {
        spdlog::info("On setting participant roles: force assignment reset for key {} upon demotion", toString(key));
        if (const auto room = m_rooms.find(record.roomId); room != m_rooms.end()) {
            room->second.participants.erase(key);
        }
        record.roomId = kMainRoomId;
        record.inRoom = false;
        m_eventDispatcher.dispatch(makeParticipantUpdatedEvent(record));
    }
}

void ConversationState::update(const signaling::RolesChanged& message) {
    const auto it = findParticipant(message.participantId, signaling::RolesChanged::kWireName);
    if (it == m_participants.end()) {
        return;
    }
    const ParticipantKeyInternal key = it->first;
    static const std::vector<signaling::ParticipantRole> kNoRoles;
    setParticipantRoles(message.roles ? *message.roles : kNoRoles, false, key);
    // A new admin sees the waiting hall.
    if (message.roles && holdsAdminRights(*message.roles) && key == m_selfKey) {
        requestChatRoom();
    }
}

void ConversationState::applyPin(const ParticipantKeyInternal& key, bool unpin, bool fromNotification,
                                 RoomId roomId) {
    const auto announce = [&](ParticipantKeyCommon participant) {
        auto event = std::make_shared<events::ParticipantPinned>();
        event->participant = std::move(participant);
        event->unpin = unpin;
        event->external = fromNotification;
        event->roomId = roomId;
        m_eventDispatcher.dispatch(std::move(event));
    };

    if (unpin) {
        // Nobody pinned: nothing changes, so nothing is announced; an unpin
        // never pins anybody.
        if (!m_pinnedParticipant) {
            spdlog::debug("Unpin of {} while nobody is pinned; ignored", toString(key));
            return;
        }
        m_pinnedParticipant.reset();
        announce(emptyKeyOfMode(m_owner.getParticipantKeyMode()));
        return;
    }

    const auto it = m_participants.find(key);
    if (it == m_participants.end() || m_pinnedParticipant == key) {
        return;
    }
    m_pinnedParticipant = key;
    announce(toCommonKey(it->second.participant));
}

void ConversationState::update(const signaling::PinParticipant& message) {
    const auto it = findParticipant(message.participantId, signaling::PinParticipant::kWireName);
    if (it == m_participants.end()) {
        return;
    }
    applyPin(it->first, message.unpin, true, message.roomId.value_or(kMainRoomId));
}

void ConversationState::update(const signaling::FeedbackReceived& message) {
    std::size_t total = 0;
    for (const auto& entry : message.feedback) {
        for (const auto& item : entry.items) {
            total += item.times.size();
        }
    }
    auto event = std::make_shared<events::ReactionsReceived>();
    auto& reactions = event->reactions;
    reactions.reserve(total);

    const ConversationState& self = *this;
    for (const auto& entry : message.feedback) {
        for (const auto& item : entry.items) {
            const auto it = self.findParticipant(item.participantId, signaling::FeedbackReceived::kWireName);
            if (it == m_participants.end()) {
                continue;
            }
            const ParticipantKeyCommon participant = toCommonKey(it->second.participant);
            for (const auto times : item.times) {
                reactions.push_back({participant, entry.key, times});
            }
        }
    }
    if (reactions.empty()) {
        return;
    }
    event->roomId = message.roomId;
    m_eventDispatcher.dispatch(std::move(event));
}

}  // namespace vadiz
