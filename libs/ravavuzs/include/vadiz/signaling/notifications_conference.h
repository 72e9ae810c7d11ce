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
#include "vadiz/signaling/envelope_json.h"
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
    static constexpr bool kEnvelopeOnly = true;
    static constexpr char kWireName[] = "multiparty-chat-created";
};

class RateCallData : public DeserializableNotification<RateCallData> {
public:
    static constexpr bool kEnvelopeOnly = true;
    static constexpr char kWireName[] = "rate-call-data";
};

// The current counts of feedback in the call or a room.
class FeedbackReceived : public DeserializableNotification<FeedbackReceived> {
public:
    static constexpr char kWireName[] = "feedback";

    std::vector<FeedbackEntry> feedback;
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
    MovieSource source{};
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
    std::optional<std::vector<WaitingHallParticipant>> firstParticipants;
};

// Breakout rooms were updated, removed, activated or timed out.
class RoomsUpdated : public DeserializableNotification<RoomsUpdated> {
public:
    static constexpr char kWireName[] = "rooms-updated";

    std::map<RoomEventType, RoomsUpdate> updates;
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

    std::vector<RoomEventType> events;
    std::optional<Room> room;
    std::int64_t roomId{};
    std::optional<bool> deactivate;
};

// JSON mapping: the envelope first, then the own keys in member order; the
// writer uses the same keys in the same order. Equality compares the envelope,
// then the own members in order. Classes without keys of their own are read by
// their category's envelope reader and written and compared by envelope_json.h.
void loadJson(meta::JsonInputArchive& ar, FeatureSetChanged& message);
void saveJson(meta::JsonOutputArchive& ar, const FeatureSetChanged& message);
bool operator==(const FeatureSetChanged& lhs, const FeatureSetChanged& rhs);
void loadJson(meta::JsonInputArchive& ar, FeaturesPerRoleChanged& message);
void saveJson(meta::JsonOutputArchive& ar, const FeaturesPerRoleChanged& message);
bool operator==(const FeaturesPerRoleChanged& lhs, const FeaturesPerRoleChanged& rhs);
void loadJson(meta::JsonInputArchive& ar, OptionsChanged& message);
void saveJson(meta::JsonOutputArchive& ar, const OptionsChanged& message);
bool operator==(const OptionsChanged& lhs, const OptionsChanged& rhs);
void loadJson(meta::JsonInputArchive& ar, JoinLinkChanged& message);
void saveJson(meta::JsonOutputArchive& ar, const JoinLinkChanged& message);
bool operator==(const JoinLinkChanged& lhs, const JoinLinkChanged& rhs);
void loadJson(meta::JsonInputArchive& ar, FeedbackReceived& message);
void saveJson(meta::JsonOutputArchive& ar, const FeedbackReceived& message);
bool operator==(const FeedbackReceived& lhs, const FeedbackReceived& rhs);
void loadJson(meta::JsonInputArchive& ar, MovieShareStarted& message);
void saveJson(meta::JsonOutputArchive& ar, const MovieShareStarted& message);
bool operator==(const MovieShareStarted& lhs, const MovieShareStarted& rhs);
void loadJson(meta::JsonInputArchive& ar, MovieShareStopped& message);
void saveJson(meta::JsonOutputArchive& ar, const MovieShareStopped& message);
bool operator==(const MovieShareStopped& lhs, const MovieShareStopped& rhs);
void loadJson(meta::JsonInputArchive& ar, RecordStarted& message);
void saveJson(meta::JsonOutputArchive& ar, const RecordStarted& message);
bool operator==(const RecordStarted& lhs, const RecordStarted& rhs);
void loadJson(meta::JsonInputArchive& ar, RecordStopped& message);
void saveJson(meta::JsonOutputArchive& ar, const RecordStopped& message);
bool operator==(const RecordStopped& lhs, const RecordStopped& rhs);
void loadJson(meta::JsonInputArchive& ar, ASRStarted& message);
void saveJson(meta::JsonOutputArchive& ar, const ASRStarted& message);
bool operator==(const ASRStarted& lhs, const ASRStarted& rhs);
void loadJson(meta::JsonInputArchive& ar, ASRStopped& message);
void saveJson(meta::JsonOutputArchive& ar, const ASRStopped& message);
bool operator==(const ASRStopped& lhs, const ASRStopped& rhs);
void loadJson(meta::JsonInputArchive& ar, ChatMessage& message);
void saveJson(meta::JsonOutputArchive& ar, const ChatMessage& message);
bool operator==(const ChatMessage& lhs, const ChatMessage& rhs);
void loadJson(meta::JsonInputArchive& ar, ChatRoomUpdated& message);
void saveJson(meta::JsonOutputArchive& ar, const ChatRoomUpdated& message);
bool operator==(const ChatRoomUpdated& lhs, const ChatRoomUpdated& rhs);
void loadJson(meta::JsonInputArchive& ar, RoomsUpdated& message);
void saveJson(meta::JsonOutputArchive& ar, const RoomsUpdated& message);
bool operator==(const RoomsUpdated& lhs, const RoomsUpdated& rhs);
void loadJson(meta::JsonInputArchive& ar, RoomParticipantsUpdated& message);
void saveJson(meta::JsonOutputArchive& ar, const RoomParticipantsUpdated& message);
bool operator==(const RoomParticipantsUpdated& lhs, const RoomParticipantsUpdated& rhs);
void loadJson(meta::JsonInputArchive& ar, RoomUpdated& message);
void saveJson(meta::JsonOutputArchive& ar, const RoomUpdated& message);
bool operator==(const RoomUpdated& lhs, const RoomUpdated& rhs);

} // namespace vadiz::signaling
