// Records (recordings and live streams) and offline speech recognition, per
// conversation and per session room, and the record starts held back until
// the initiator's external id is known. Runs on the internal task queue under
// the SDK state's exclusive lock (isRecordActive: shared).

#include <chrono>
#include <limits>

#include <spdlog/spdlog.h>

#include "vadiz/conversation_state.h"

namespace vadiz {
namespace {

constexpr std::int64_t kNsPerMs = 1'000'000;

std::int64_t steadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Times of the server's messages are outside input: arithmetic that would
// overflow gives nothing instead of undefined behaviour.
std::optional<std::int64_t> elapsedMs(std::int64_t stampNs, std::int64_t startMs) {
    std::int64_t startNs = 0;
    std::int64_t elapsedNs = 0;
    if (__builtin_mul_overflow(startMs, kNsPerMs, &startNs) || __builtin_sub_overflow(stampNs, startNs, &elapsedNs)) {
        return std::nullopt;
    }
    return elapsedNs / kNsPerMs;
}

std::optional<std::int64_t> clockOffsetNs(std::int64_t stampNs) {
    std::int64_t offset = 0;
    if (__builtin_sub_overflow(steadyNowNs(), stampNs, &offset)) {
        return std::nullopt;
    }
    return offset;
}

// Starts the slot's record from `info` at server time `stampNs`.
std::int64_t startRecord(ConversationState::RecordSlot slot, const signaling::ConversationRecordInfo& info,
                         std::optional<std::int64_t> stampNs) {
    std::int64_t elapsed = 0;
    slot.clockOffsetNs.reset();
    if (stampNs) {
        const auto computed = elapsedMs(*stampNs, info.recordStartTime);
        const auto offset = clockOffsetNs(*stampNs);
        if (computed && offset) {
            elapsed = *computed;
            slot.clockOffsetNs = offset;
        } else {
            spdlog::error("Record {} has a time out of range (stamp {}, start {}); elapsed time unknown",
                          info.recordMovieId, *stampNs, info.recordStartTime);
        }
    }
    slot.info = info;
    return elapsed;
}

std::shared_ptr<events::RecordStarted> makeRecordStartedEvent(const signaling::ConversationRecordInfo& info,
                                                              std::int64_t elapsed, std::optional<RoomId> roomId) {
    auto event = std::make_shared<events::RecordStarted>();
    event->info.externalOwnerId = info.recordExternalOwnerId;
    event->info.externalMovieId = info.recordExternalMovieId;
    event->info.elapsedMs = elapsed;
    event->info.isRecord = info.recordType != signaling::RecordType::STREAM ? 1 : 0;
    event->info.name = info.recordName;
    event->roomId = roomId;
    return event;
}

// The id the application knows the record by: the external movie id when the
// record has one.
std::int64_t stoppedMovieId(const signaling::ConversationRecordInfo& info) {
    if (!info.recordExternalMovieId) {
        return info.recordMovieId;
    }
    if (const auto id = getNumericId(MovieKeyExternal{*info.recordExternalMovieId})) {
        return *id;
    }
    spdlog::warn("Record {} has a non-numeric external movie id '{}'; reporting its own id", info.recordMovieId,
                 *info.recordExternalMovieId);
    return info.recordMovieId;
}

std::string notificationText(std::string_view wireName) { return fmt::format("'{}' notification", wireName); }

}  // namespace

// ---- records ----

void ConversationState::update(const signaling::RecordStarted& message) {
    const RoomId roomId = message.roomId.value_or(kMainRoomId);
    const RecordSlot slot = roomId != kMainRoomId ? getRecordSlot(roomId) : getMainRecordSlot();
    const std::int64_t elapsed = startRecord(slot, message.recordInfo, message.stamp);
    m_eventDispatcher.dispatch(makeRecordStartedEvent(message.recordInfo, elapsed, message.roomId));
}

void ConversationState::update(const signaling::RecordStopped& message) {
    const RoomId roomId = message.roomId.value_or(kMainRoomId);
    m_pendingRoomRecordStarts.erase(roomId);

    std::optional<RecordSlot> slot;
    if (roomId != kMainRoomId) {
        const auto room = m_rooms.find(roomId);
        if (room != m_rooms.end()) {
            slot.emplace(RecordSlot{room->second.recordInfo, room->second.recordClockOffset});
        }
    } else {
        slot.emplace(getMainRecordSlot());
    }

    std::int64_t movieId = message.recordMovieId;
    if (slot) {
        if (slot->info) {
            if (slot->info->recordExternalMovieId) {
                movieId = stoppedMovieId(*slot->info);
            }
        }
        slot->info.reset();
        slot->clockOffsetNs.reset();
    }

    auto event = std::make_shared<events::RecordStopped>();
    event->movieId = movieId;
    const auto stoppedBy = findParticipant(message.participant, "vadiz::signaling::RecordStopped");
    if (stoppedBy != m_participants.end()) {
        event->stoppedBy = toCommonKey(stoppedBy->second.participant);
    }
    event->roomId = message.roomId;
    m_eventDispatcher.dispatch(std::move(event));
}

void ConversationState::stashRecordStart(RoomId roomId, signaling::RecordStarted message) {
    m_pendingRoomRecordStarts.insert_or_assign(roomId, std::move(message));
}

void ConversationState::applyPendingRecordStart(RoomId roomId, const signaling::RecordStarted& message) {
    const auto pending = m_pendingRoomRecordStarts.find(roomId);
    if (pending == m_pendingRoomRecordStarts.end()) {
        return;
    }
    const auto& stashed = pending->second.recordInfo;
    if (stashed.recordMovieId != message.recordInfo.recordMovieId ||
        stashed.initiator != message.recordInfo.initiator) {
        return;
    }
    m_pendingRoomRecordStarts.erase(pending);
    update(message);
}

void ConversationState::applyRecordInfo(RoomId roomId, const std::optional<signaling::ConversationRecordInfo>& info,
                                        std::optional<std::int64_t> stampNs, RecordSlot slot) {
    const std::optional<RoomId> eventRoom = roomId != kMainRoomId ? std::optional<RoomId>(roomId) : std::nullopt;
    if (slot.info) {
        if (info && info->recordMovieId == slot.info->recordMovieId) {
            return;
        }
        auto stopped = std::make_shared<events::RecordStopped>();
        stopped->movieId = stoppedMovieId(*slot.info);
        stopped->roomId = eventRoom;
        slot.info.reset();
        slot.clockOffsetNs.reset();
        m_eventDispatcher.dispatch(std::move(stopped));
    }
    if (!info) {
        return;
    }
    const std::int64_t elapsed = startRecord(slot, *info, stampNs);
    m_eventDispatcher.dispatch(makeRecordStartedEvent(*info, elapsed, eventRoom));
}

bool ConversationState::isRecordActive(RoomId roomId) const {
    if (roomId == kMainRoomId) {
        return m_recordInfo.has_value();
    }
    const auto room = m_rooms.find(roomId);
    return room != m_rooms.end() && room->second.recordInfo.has_value();
}

namespace {

// What the room slot lookups need to report a room they had to create.
constexpr std::string_view kRecordAutocreated = "Unexpected roomId = {} on record starting, autocreated";
constexpr std::string_view kAsrAutocreated = "Unexpected roomId = {} on ASR starting, autocreated";

}  // namespace

ConversationState::RecordSlot ConversationState::getRecordSlot(RoomId roomId) {
    auto& room = roomForSlot(roomId, kRecordAutocreated);
    return RecordSlot{room.recordInfo, room.recordClockOffset};
}

std::optional<signaling::AsrInfo>& ConversationState::getAsrSlot(RoomId roomId) {
    return roomForSlot(roomId, kAsrAutocreated).asrInfo;
}

RoomContext& ConversationState::roomForSlot(RoomId roomId, std::string_view autocreatedLine) {
    const auto [room, created] = getOrCreateRoom(roomId);
    if (created) {
        spdlog::error(fmt::runtime(autocreatedLine), roomId);
        RoomIdSet activated;
        if (!room->second.active) {
            room->second.active = true;
            activated.insert(roomId);
        }
        notifyRoomUpdated(roomId);
        notifyRoomsActivated(activated);
    }
    return room->second;
}

void ConversationState::notifyRoomUpdated(RoomId roomId) {
    const auto room = m_rooms.find(roomId);
    if (room == m_rooms.end()) {
        return;
    }
    auto event = std::make_shared<events::RoomsUpdated>();
    event->rooms.push_back({roomId, room->second.name, room->second.timeoutMs});
    m_eventDispatcher.dispatch(std::move(event));
}

// ---- speech recognition ----

void ConversationState::update(const signaling::ASRStarted& message) {
    const bool inRoom = message.roomId && *message.roomId != kMainRoomId;
    auto& slot = inRoom ? getAsrSlot(*message.roomId) : m_asrInfo;
    slot = message.asrInfo;
    announceAsrStarted(message.roomId, message.asrInfo, notificationText(signaling::ASRStarted::kWireName));
}

void ConversationState::update(const signaling::ASRStopped& message) {
    if (message.roomId && *message.roomId != kMainRoomId) {
        const auto room = m_rooms.find(*message.roomId);
        if (room != m_rooms.end()) {
            room->second.asrInfo.reset();
        }
    } else {
        m_asrInfo.reset();
    }
    m_eventDispatcher.dispatch(std::make_shared<events::OfflineASRStopped>(events::OfflineASRStopped{message.roomId}));
}

void ConversationState::announceAsrStarted(std::optional<RoomId> roomId, const signaling::AsrInfo& info,
                                           std::string_view context) {
    const auto initiator = findParticipant(info.initiatorId, context);
    if (initiator == m_participants.end()) {
        return;
    }
    auto event = std::make_shared<events::OfflineASRStarted>();
    event->initiator = toCommonKey(initiator->second.participant);
    event->movieId = info.movieId;
    event->roomId = roomId;
    m_eventDispatcher.dispatch(std::move(event));
}

void ConversationState::applyAsrInfo(std::optional<RoomId> roomId, const std::optional<signaling::AsrInfo>& info,
                                     std::optional<signaling::AsrInfo>& slot, std::string_view context) {
    if (slot) {
        if (info && info->movieId == slot->movieId) {
            return;
        }
        slot.reset();
        m_eventDispatcher.dispatch(std::make_shared<events::OfflineASRStopped>(events::OfflineASRStopped{roomId}));
    }
    if (info) {
        slot = info;
        announceAsrStarted(roomId, *info, context);
    }
}

}  // namespace vadiz
