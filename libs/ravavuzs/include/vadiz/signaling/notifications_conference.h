#pragma once

// Notifications about the conversation as a whole: features and options,
// feedback, movies, recordings, speech recognition, chat and breakout rooms.
// Each is created only by its registered deserializer on the signaling
// dispatcher's queue and then handed to handlers on the internal queue as a
// shared, read-only message.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "vadiz/signaling/commands_enums.h"
#include "vadiz/signaling/json_value.h"
#include "vadiz/signaling/message.h"
#include "vadiz/signaling/records.h"
#include "vadiz/signaling/records_media.h"
#include "vadiz/signaling/records_rooms.h"

namespace vadiz::signaling {

// The features enabled in the conversation.
class FeatureSetChanged : public DeserializableNotification<FeatureSetChanged> {
public:
    static constexpr char kWireName[] = "feature-set-changed";

    std::optional<std::vector<Feature>> features;
};

// Which roles may use which feature.
class FeaturesPerRoleChanged : public DeserializableNotification<FeaturesPerRoleChanged> {
public:
    static constexpr char kWireName[] = "features-per-role-changed";

    std::optional<std::map<Feature, std::vector<ParticipantRole>>> featuresPerRole;
};

// The conversation options now in force.
class OptionsChanged : public DeserializableNotification<OptionsChanged> {
public:
    static constexpr char kWireName[] = "options-changed";

    std::optional<std::vector<ConversationOption>> options;
};

// The join link changed or, when empty, was removed.
class JoinLinkChanged : public DeserializableNotification<JoinLinkChanged> {
public:
    static constexpr char kWireName[] = "join-link-changed";

    std::optional<std::string> joinLink;
};

class MultipartyChatCreated : public DeserializableNotification<MultipartyChatCreated> {
public:
    static constexpr char kWireName[] = "multiparty-chat-created";
};

class RateCallData : public DeserializableNotification<RateCallData> {
public:
    static constexpr char kWireName[] = "rate-call-data";
};

// The current counts of feedback in the call or a room.
class FeedbackReceived : public DeserializableNotification<FeedbackReceived> {
public:
    static constexpr char kWireName[] = "feedback";

    std::vector<FeedbackSummary> feedback;
    std::optional<std::int64_t> roomId;
};

// A movie or live stream is being shown.
class MovieShareStarted : public DeserializableNotification<MovieShareStarted> {
public:
    static constexpr char kWireName[] = "movie-share-started";

    MovieShareInfo movieShareInfo;
    std::optional<std::int64_t> roomId;
};

// A shown movie stopped.
class MovieShareStopped : public DeserializableNotification<MovieShareStopped> {
public:
    static constexpr char kWireName[] = "movie-share-stopped";

    std::int64_t movieId{};
    std::string initiatorId;
    MovieShareSource source{};
    std::optional<std::int64_t> roomId;
};

// Recording or broadcasting started.
class RecordStarted : public DeserializableNotification<RecordStarted> {
public:
    static constexpr char kWireName[] = "record-started";

    ConversationRecordInfo recordInfo;
    std::optional<std::int64_t> roomId;
};

// Recording stopped.
class RecordStopped : public DeserializableNotification<RecordStopped> {
public:
    static constexpr char kWireName[] = "record-stopped";

    std::int64_t recordMovieId{};
    std::string participant;
    std::optional<std::int64_t> roomId;
};

// Speech recognition started.
class ASRStarted : public DeserializableNotification<ASRStarted> {
public:
    static constexpr char kWireName[] = "asr-started";

    AsrInfo asrInfo;
    std::optional<std::int64_t> roomId;
};

// Speech recognition stopped.
class ASRStopped : public DeserializableNotification<ASRStopped> {
public:
    static constexpr char kWireName[] = "asr-stopped";

    std::optional<std::int64_t> roomId;
};

// An in-call chat message.
class ChatMessage : public DeserializableNotification<ChatMessage> {
public:
    static constexpr char kWireName[] = "chat-message";

    std::int64_t participantId{};
    ParticipantType participantType{};
    std::optional<std::int8_t> deviceIdx;
    bool direct{};
    JsonValue message;
};

// The chat room's audience or raised hands changed.
class ChatRoomUpdated : public DeserializableNotification<ChatRoomUpdated> {
public:
    static constexpr char kWireName[] = "chat-room-updated";

    ChatRoomEventType eventType{};
    std::int32_t totalCount{};
    std::optional<std::vector<ChatRoomParticipant>> firstParticipants;
};

// Breakout rooms were updated, removed, activated or timed out.
class RoomsUpdated : public DeserializableNotification<RoomsUpdated> {
public:
    static constexpr char kWireName[] = "rooms-updated";

    std::map<RoomsUpdateType, RoomsUpdate> updates;
};

// Participants entered or left a room.
class RoomParticipantsUpdated : public DeserializableNotification<RoomParticipantsUpdated> {
public:
    static constexpr char kWireName[] = "room-participants-updated";

    std::optional<std::int64_t> roomId;
    std::optional<std::int64_t> participantCount;
    std::optional<std::vector<std::string>> addedParticipantIds;
    std::optional<std::vector<Participant>> addedParticipants;
    std::optional<std::vector<std::map<ParticipantListType, ParticipantListMarker>>> removedParticipantMarkers;
};

// One room changed.
class RoomUpdated : public DeserializableNotification<RoomUpdated> {
public:
    static constexpr char kWireName[] = "room-updated";

    std::vector<RoomsUpdateType> events;
    std::optional<Room> room;
    std::int64_t roomId{};
    std::optional<bool> deactivate;
};

// JSON reads: the envelope first, then the own keys in member order. Classes
// without keys of their own are read by their category's envelope reader.
void loadJson(meta::JsonInputArchive& ar, FeatureSetChanged& message);
void loadJson(meta::JsonInputArchive& ar, FeaturesPerRoleChanged& message);
void loadJson(meta::JsonInputArchive& ar, OptionsChanged& message);
void loadJson(meta::JsonInputArchive& ar, JoinLinkChanged& message);
void loadJson(meta::JsonInputArchive& ar, FeedbackReceived& message);
void loadJson(meta::JsonInputArchive& ar, MovieShareStarted& message);
void loadJson(meta::JsonInputArchive& ar, MovieShareStopped& message);
void loadJson(meta::JsonInputArchive& ar, RecordStarted& message);
void loadJson(meta::JsonInputArchive& ar, RecordStopped& message);
void loadJson(meta::JsonInputArchive& ar, ASRStarted& message);
void loadJson(meta::JsonInputArchive& ar, ASRStopped& message);
void loadJson(meta::JsonInputArchive& ar, ChatMessage& message);
void loadJson(meta::JsonInputArchive& ar, ChatRoomUpdated& message);
void loadJson(meta::JsonInputArchive& ar, RoomsUpdated& message);
void loadJson(meta::JsonInputArchive& ar, RoomParticipantsUpdated& message);
void loadJson(meta::JsonInputArchive& ar, RoomUpdated& message);

} // namespace vadiz::signaling
