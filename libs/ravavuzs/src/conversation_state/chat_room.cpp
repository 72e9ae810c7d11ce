// The chat room (the waiting hall on the wire): its notification, the
// "get-waiting-hall" pages and the total that the application sees.

#include <memory>
#include <utility>

#include <spdlog/spdlog.h>

#include "room_helpers.h"
#include "vadiz/conversation_state.h"
#include "vadiz/events/participant_events.h"

namespace vadiz {

namespace {

// The first page the application sees, and the pages of a full walk.
constexpr std::int32_t kFirstPageSize = 15;
constexpr std::int32_t kFullWalkPageSize = 50;

}  // namespace

void ConversationState::update(const signaling::ChatRoomUpdated& notification) {
    static const std::vector<signaling::WaitingHallParticipant> kNone;
    updateWaitingParticipants(notification.firstParticipants ? *notification.firstParticipants : kNone,
                              rooms_detail::notificationContext(notification), notification.totalCount, false);
    requestChatRoom();
}

void ConversationState::requestChatRoom() {
    if (m_allWaitingRequested) {
        requestAllWaitingParticipants();
        return;
    }
    signaling::GetWaitingHallCommand command;
    command.count = kFirstPageSize;
    signaling::CommandCallbacks<signaling::GetWaitingHallCommand> callbacks;
    callbacks.onResponse = [this, command](const signaling::GetWaitingHallResponse& response) {
        applyWaitingHallResponse(command, response);
    };
    m_owner.requestWaitingHall(command, std::move(callbacks));
}

void ConversationState::requestAllWaitingParticipants() {
    if (static_cast<std::int64_t>(m_waitingParticipants.size()) >= m_waitingTotalCount) {
        return;
    }
    m_allWaitingRequested = true;

    signaling::GetWaitingHallCommand command;
    command.count = kFullWalkPageSize;
    if (!m_waitingList.empty()) {
        command.fromId = m_waitingList.back().id;
    }
    signaling::CommandCallbacks<signaling::GetWaitingHallCommand> callbacks;
    callbacks.onResponse = [this, command](const signaling::GetWaitingHallResponse& response) {
        const std::size_t knownBefore = m_waitingParticipants.size();
        applyWaitingHallResponse(command, response);
        if (m_waitingParticipants.size() <= knownBefore) {
            // A page that teaches us nobody new would be asked for again and
            // again; the next chat-room change restarts the walk.
            spdlog::warn("Waiting hall page brought no new participant ({} known of {}); stop paging",
                         m_waitingParticipants.size(), m_waitingTotalCount);
            return;
        }
        requestAllWaitingParticipants();
    };
    m_owner.requestWaitingHall(command, std::move(callbacks));
}

void ConversationState::applyWaitingHallResponse(const signaling::GetWaitingHallCommand& command,
                                                 const signaling::GetWaitingHallResponse& response) {
    static const std::vector<signaling::WaitingHallParticipant> kNone;
    // Follow-up pages add to what is known; a first page replaces it.
    updateWaitingParticipants(response.participants ? *response.participants : kNone,
                              rooms_detail::responseContext(response), response.totalCount,
                              command.fromId.has_value());
}

void ConversationState::setWaitingTotalCount(std::int32_t count) {
    m_waitingTotalCount = count;
    auto event = std::make_shared<events::ChatRoomUpdated>();
    event->totalCount = count;
    m_eventDispatcher.dispatch(std::move(event));
}

}  // namespace vadiz
