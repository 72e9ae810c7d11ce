#pragma once

// The in-memory model of the running call as the signaling server describes
// it: the local and remote participants, their roles, media switches, mute
// states and rooms, the session rooms, shared movies, record and speech
// recognition, conversation options and features, waiting hall and chat
// room, and the local user's media switches. Notifications, command answers,
// binary data-channel messages and transport events are applied to it; every
// change the application must see leaves as a call event.
//
// One per call, owned by the SDK state, which guards it with one shared
// mutex: readers hold it shared, every change holds it exclusively and runs
// on the call core's internal task queue. The model itself has no lock; the
// event dispatcher only queues events, so emitting under the lock is safe.

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "vadiz/conversation_state/movie_record.h"
#include "vadiz/conversation_state/participant_record.h"
#include "vadiz/conversation_state/room_context.h"
#include "vadiz/events/call_event_dispatcher.h"
#include "vadiz/events/participant_events.h"
#include "vadiz/events/transport_events.h"
#include "vadiz/media_flags.h"
#include "vadiz/network_score_calculator.h"
#include "vadiz/participant_key.h"
#include "vadiz/participant_state.h"
#include "vadiz/signaling/command_callbacks.h"
#include "vadiz/signaling/notifications.h"
#include "vadiz/signaling/records_rooms.h"
#include "vadiz/stream_key.h"

namespace vadiz {

namespace metrics {
class Manager;
}  // namespace metrics

namespace transport {
struct IDMappings;
struct AudioActivity;
struct SpeakerChanged;
struct StalledActivity;
struct NetworkStatus;
struct MovieUpdateNotification;
}  // namespace transport

}  // namespace vadiz

namespace vadiz {

// Statistics kept between two aggregated-statistics reports; its content
// belongs to the call implementation, the model only keeps it.
struct StatsAccumulator {
    // Wall clock, milliseconds since the Unix epoch, at creation.
    std::int64_t startTimeMs = 0;
};

class ConversationState {
public:
    // What the model needs of the SDK state that owns it: the key form of the
    // client, the transport's media switches and the requests it sends.
    // Request callbacks never run synchronously: they come back later on the
    // internal queue and re-take the lock themselves.
    class Owner {
    public:
        virtual ~Owner() = default;

        // 0 internal keys, 1 external keys, 2 Orbo keys.
        virtual const std::uint8_t& getParticipantKeyMode() const = 0;
        virtual void setMicrophoneEnabled(bool enabled) = 0;
        virtual void setCameraEnabled(bool enabled) = 0;
        virtual bool setFastScreencastEnabled(bool enabled) = 0;
        virtual void setScreencastEnabled(bool enabled) = 0;
        virtual void requestWaitingHall(const signaling::GetWaitingHallCommand& command,
                                        signaling::CommandCallbacks<signaling::GetWaitingHallCommand> callbacks) = 0;
        virtual void requestParticipantListChunk(
            const signaling::GetParticipantListChunk& command,
            signaling::CommandCallbacks<signaling::GetParticipantListChunk> callbacks) = 0;
        virtual void requestRooms(const signaling::GetRoomsCommand& command,
                                  signaling::CommandCallbacks<signaling::GetRoomsCommand> callbacks) = 0;
        virtual void requestChangeMediaSettings(
            const signaling::ChangeMediaSettingsCommand& command,
            signaling::CommandCallbacks<signaling::ChangeMediaSettingsCommand> callbacks) = 0;
        virtual void requestChangeParticipantState(
            const signaling::ChangeParticipantStateCommand& command,
            signaling::CommandCallbacks<signaling::ChangeParticipantStateCommand> callbacks) = 0;
        virtual void requestParticipants(const signaling::GetParticipants& command,
                                         signaling::CommandCallbacks<signaling::GetParticipants> callbacks) = 0;
        virtual void eraseParticipant(const ParticipantKeyInternal& key) = 0;
    };

    using ParticipantMap = std::unordered_map<ParticipantKeyInternal, ParticipantRecord>;

    // Limits that classify the local network status.
    struct NetworkStatusThresholds {
        float badRttMs = 600.0F;
        float badLoss = 0.5F;
        float stalledRttMs = 1000.0F;
        float stalledLoss = 3.0F;
        std::int32_t goodScore = 30;
    };

    // The local user's media switches; the first five follow media types 1..5.
    struct MediaFlags {
        bool microphone = false;
        bool camera = false;
        bool screencast = false;
        bool movieSharing = false;
        bool audioSharing = false;
        bool animoji = false;
        bool fastScreencast = false;
    };

    // The switches the transport last reported.
    struct AppliedMediaFlags {
        bool microphone = false;
        bool camera = false;
        bool screencast = false;
        bool fastScreencast = false;
    };

    using TransportState =
        std::variant<std::monostate, events::ServerTransportReconnect, events::DirectTransportReconnect>;

    ConversationState(Owner& owner, EventDispatcher& eventDispatcher, metrics::Manager& metricsManager);
    ~ConversationState();

    ConversationState(const ConversationState&) = delete;
    ConversationState& operator=(const ConversationState&) = delete;

    // ---- model and lifecycle ----

    // Creates the local participant; runs once per call before signaling
    // delivers anything. Emits nothing.
    void initSelf(std::string conversationId, const ParticipantKeyInternal& selfKey, std::int64_t peerId,
                  std::optional<signaling::ExternalId> externalId, bool microphone, bool camera, bool screencast,
                  bool fastScreencast, bool animoji);

    // The local participant's record; std::out_of_range before initSelf.
    const ParticipantRecord& getSelfData() const;
    ParticipantRecord& getSelfData();

    // A key the application handed in, in the model's form; the empty key
    // when the model does not know it.
    ParticipantKeyInternal toInternalKey(const ParticipantKeyCommon& key) const;
    // The movie id of a movie key; 0 when not known.
    std::int64_t toInternalKey(const MovieKeyCommon& key) const;

    const ParticipantMap& getParticipantMap() const { return m_participants; }

    // The room the participant (or, when unknown, the local user) is inside;
    // 0 for the main conversation.
    RoomId getCurrentRoomId(const ParticipantKeyInternal& key) const;

    std::unique_ptr<StatsAccumulator> takeStatsAccumulator();
    void putStatsAccumulator(std::unique_ptr<StatsAccumulator> accumulator);

    const ParticipantKeyInternal& selfKey() const { return m_selfKey; }
    const std::string& conversationId() const { return m_conversationId; }
    bool isConnected() const { return m_isConnected; }
    signaling::Topology topology() const { return m_topology; }
    const MediaFlags& mediaFlags() const { return m_mediaFlags; }
    const AppliedMediaFlags& appliedMediaFlags() const { return m_appliedMediaFlags; }
    std::optional<bool> handState() const { return m_handState; }
    std::optional<bool> drawAttentionState() const { return m_drawAttentionState; }
    std::uint8_t participantKeyMode() const { return m_owner.getParticipantKeyMode(); }

    // ---- participant records and update batches ----

    // Stores a participant under `key`, keeping its room fields and indexing
    // its external id. Emits no event.
    std::pair<ParticipantMap::iterator, bool> insertOrUpdate(const ParticipantKeyInternal& key,
                                                             std::optional<signaling::ExternalId> externalId,
                                                             ParticipantRecord record);
    // Stores a participant as the server describes it; adds its key to
    // `changedKeys` when given. Emits no event.
    void storeChangedParticipant(signaling::Participant participant,
                                 std::unordered_set<ParticipantKeyInternal>* changedKeys = nullptr);
    void toParticipantState(const ParticipantRecord& record, ParticipantState& state) const;
    ParticipantState toParticipantState(const ParticipantRecord& record) const;
    std::shared_ptr<events::ParticipantUpdated> makeParticipantUpdatedEvent(const ParticipantRecord& record) const;
    // One ParticipantUpdated for one changed key, one batch for more.
    void notifyParticipantsUpdated(const std::unordered_set<ParticipantKeyInternal>& changedKeys);

    // ---- stream keys ----

    static MovieKeyCommon makeMovieKey(std::uint8_t mode, std::int64_t movieId,
                                       const std::optional<std::string>& externalMovieId);
    static ParticipantKeyCommon makeDecorativeKey(std::uint8_t mode, const signaling::Participant& participant);
    VideoStreamKeyCommon toCommonVideoStreamKey(const VideoStreamKeyInternal& key) const;
    VideoStreamKeyInternal toInternalVideoStreamKey(const VideoStreamKeyCommon& key) const;
    AudioStreamKeyCommon toCommonAudioStreamKey(const AudioStreamKeyInternal& key) const;
    bool isCameraOn(const ParticipantKeyInternal& owner) const;
    bool isScreenSharingOn(const ParticipantKeyInternal& owner) const;
    bool isAnimojiOn(const ParticipantKeyInternal& owner) const;
    bool isSharingMovie(const ParticipantKeyInternal& owner, std::int64_t movieId) const;
    bool isSpeakingWithMicrophone(const ParticipantKeyInternal& owner) const;

    // The participant's key in the client's key form.
    ParticipantKeyCommon toCommonKey(const signaling::Participant& participant) const;
    // The key in the client's key form through the participant's record;
    // UNKNOWN when the participant is not known.
    ParticipantKeyCommon toCommonKey(const ParticipantKeyInternal& key) const;

    // Log name of a media type: "microphone", "camera", "screencast",
    // "movies", "audiocast"; "unknown media source" otherwise.
    static std::string_view mediaName(signaling::MediaType type);

    // The server's mute states in the application's form.
    static MuteStates toPublicMuteStates(const signaling::MuteStates& states);

    // @@participants

    // The participant's entry, or end() after logging "Received {} for
    // non-existing {}" with `context` (the message that named it).
    ParticipantMap::iterator findParticipant(const ParticipantKeyInternal& key, std::string_view context);
    ParticipantMap::const_iterator findParticipant(const ParticipantKeyInternal& key, std::string_view context) const;
    // The same by participant wire token; a token that does not parse is
    // logged as an invalid CompositeEntityId and gives end().
    ParticipantMap::iterator findParticipant(std::string_view wireId, std::string_view context);
    ParticipantMap::const_iterator findParticipant(std::string_view wireId, std::string_view context) const;

    // Stores the participant as a fresh record (room fields survive); with
    // `emit`, announces it with one ParticipantUpdated.
    void storeParticipant(signaling::Participant participant, bool emit);
    // Stores every participant but the local one, collecting their keys for
    // the caller to announce. Emits nothing.
    void storeParticipants(const std::vector<signaling::Participant>& participants,
                           std::unordered_set<ParticipantKeyInternal>& changedKeys);

    void update(const signaling::ParticipantJoined& message);
    void update(const signaling::ParticipantAdded& message);
    void update(const signaling::Hungup& message);
    void update(const signaling::MediaSettingsChanged& message);
    void update(const signaling::ParticipantStateChanged& message);
    void update(const signaling::ParticipantsStateChanged& message);

    // "hand" maps to "1".
    static bool isHandRaised(const std::optional<signaling::ParticipantStateRecord>& state);
    // Keeps the local hand and draw-attention flags in step with the server.
    void refreshSelfHandStates(const std::optional<signaling::ParticipantStateRecord>& state);

    // Enters a participant the local user has just invited, before the
    // server describes it; announced with ParticipantUpdated.
    void addParticipantPlaceholder(const ParticipantKeyInternal& key, std::optional<signaling::ExternalId> externalId,
                                   signaling::ParticipantCallState state);
    // The only way out of the model: tells the owner, cleans every table
    // that holds the key and emits ParticipantLeft. Refuses the local
    // participant. Returns the entry that followed.
    ParticipantMap::iterator eraseParticipant(ParticipantMap::iterator entry, signaling::HangupReason reason);
    void onParticipantAudioActivity(const events::ParticipantAudioActivity& event);

    // Grants (replaces) or revokes roles; a participant that loses its admin
    // rights loses its session-room assignment.
    void setParticipantRoles(const std::vector<signaling::ParticipantRole>& roles, bool revoke,
                             const ParticipantKeyInternal& key);
    void update(const signaling::RolesChanged& message);
    // Pins or unpins the one pinned participant of the call; every change
    // leaves as ParticipantPinned. `roomId` 0 when none.
    void applyPin(const ParticipantKeyInternal& key, bool unpin, bool fromNotification, RoomId roomId);
    void update(const signaling::PinParticipant& message);
    void update(const signaling::FeedbackReceived& message);
    // Absent when the participant has no role list.
    static std::optional<ParticipantRoles> getRoleFlags(const ParticipantRecord& record);
    const std::optional<ParticipantKeyInternal>& pinnedParticipant() const { return m_pinnedParticipant; }

    // @@media
    // ---- mute states, feature sets and media permissions ----
    using FeaturesPerRole = std::map<signaling::Feature, std::vector<signaling::ParticipantRole>>;

    // The switch of a media type among the first five flags; UNKNOWN reports
    // an assertion and yields a scratch flag nobody reads.
    static bool& getMediaFlag(MediaFlags& flags, signaling::MediaType type);
    static bool& getMediaFlag(vadiz::MediaFlags& flags, signaling::MediaType type);
    static bool getMediaFlag(const vadiz::MediaFlags& flags, signaling::MediaType type);
    // The entry of a media type; UNKNOWN reports an assertion and yields an
    // empty entry (which restricts nothing).
    static const std::optional<signaling::ConversationMuteState>& getMuteState(const signaling::MuteStates& states,
                                                                              signaling::MediaType type);
    static std::optional<signaling::ConversationMuteState>& getMuteState(signaling::MuteStates& states,
                                                                        signaling::MediaType type);

    std::shared_ptr<events::ConversationOptionsUpdated> makeConversationOptionsEvent() const;
    // Stores and announces the conversation's mute states; without `force`
    // only a change is announced.
    void setConversationMuteStates(const signaling::MuteStates& states, bool force);
    void emitConversationMuteStatesUpdated(const signaling::MuteStates& states, std::optional<RoomId> roomId);
    // Announces the feature set when it differs (order counts).
    void setFeatureSet(std::vector<signaling::Feature> features);
    std::shared_ptr<events::FeatureSetChanged> makeFeatureSetEvent() const;
    // Stores the features-per-role table (UNKNOWN roles read as ADMIN);
    // without `force` only a change is announced.
    void setFeaturesPerRole(const FeaturesPerRole& table, bool force);
    std::shared_ptr<events::FeatureRolesChanged> makeFeatureRolesEvent() const;
    void update(const signaling::FeatureSetChanged& message);
    void update(const signaling::FeaturesPerRoleChanged& message);

    // The one permission rule for switching a medium on: features per role,
    // one-time unmute permission, restriction, role, the participant's own
    // mute state, then the mute state of `scope`. Read-only.
    static bool isMediaAllowed(const ParticipantRecord& record, const signaling::MuteStates& scope,
                               const FeaturesPerRole& table, signaling::MediaType media, bool checkOneTime,
                               bool checkRole, bool allowSoftMute, bool log);
    // The same rule, but a one-time permission that decides is used up.
    static bool takeMediaPermission(ParticipantRecord& record, const signaling::MuteStates& scope,
                                    const FeaturesPerRole& table, signaling::MediaType media, bool checkOneTime,
                                    bool checkRole, bool allowSoftMute, bool log);
    // Whether the participant may switch the medium on where it is now.
    bool canParticipantEnableMedia(const ParticipantRecord& record, signaling::MediaType type) const;
    // Asked by the local user's own switches; logs its decision and may use
    // up a one-time permission.
    bool trySelfMediaEnable(signaling::MediaType type);
    bool canEnableMicrophone();
    bool canEnableCamera();
    bool canEnableScreencast();
    bool canEnableAudioSharing();
    bool canEnableVideo(bool screencast);
    // Absent for an unknown participant (logged) or one without a role list.
    std::optional<ParticipantRoles> getParticipantRoles(const ParticipantKeyInternal& key) const;
    // The mute states in force in a room: the room's own while the model
    // knows it, else the conversation's.
    const signaling::MuteStates& muteStatesFor(RoomId roomId) const;
    signaling::MuteStates& muteStatesFor(RoomId roomId);
    const signaling::MuteStates& conversationMuteStates() const { return m_conversationMuteStates; }
    const std::vector<signaling::Feature>& featureSet() const { return m_featureSet; }
    const FeaturesPerRole& featuresPerRole() const { return m_featuresPerRole; }
    bool realtimeAsrEnabled() const { return m_realtimeAsrEnabled; }

    // ---- participant update requests and self-state operations ----
    // Every participant's public state; nothing before the first snapshot.
    std::shared_ptr<events::ParticipantUpdateBatch> makeAllParticipantsBatch() const;
    // Answers at once when connected, otherwise after the first snapshot.
    void deferParticipantUpdates();
    void flushParticipantUpdates();
    bool participantUpdatesPending() const { return m_participantUpdatesPending; }
    // "ANIMOJI", "CAMERA", "MICROPHONE", "SCREEN" as the local record says.
    std::set<std::string> getSelfEnabledMediaNames() const;
    // Writes the local hand and draw-attention flags ("hand", "drat") that
    // are known into the participant's state map.
    void setParticipantStateFlags(signaling::Participant& participant) const;
    void refreshSelfParticipantState();
    // Writes the local media switches into the participant's media settings,
    // then the hand and draw-attention flags.
    void writeMediaFlags(signaling::Participant& participant) const;
    // Each asks the transport only when the wanted switch differs from the
    // one it last reported.
    void applyMicrophoneToTransport();
    void applyCameraToTransport();
    void applyScreencastToTransport();

    // ---- self media control ----
    void setMicrophoneEnabled(bool enabled);
    // Only the present values change; permissions are the caller's concern.
    void setMediaEnabled(std::optional<bool> screencast, std::optional<bool> fastScreencast,
                         std::optional<bool> audioSharing, std::optional<bool> camera, std::optional<bool> animoji);
    // The transport's reports of what it actually sends.
    void onMicrophoneStateChanged(bool enabled);
    void onCameraStateChanged(bool enabled);
    void onScreencastStateChanged(bool enabled, bool fast);
    void resyncSelfMuteState();
    void setHandState(bool raised);
    void setDrawAttentionState(bool state);
    void setRealtimeASREnabled(bool enabled);
    // Mirrors the wanted switches into the local record's media settings.
    void refreshSelfMediaSettings();
    // Optionally announces the local participant, then tells the server what
    // the transport really sends (not while restricted).
    void publishSelfMediaState(bool emitUpdate);
    void applyMediaFlagsToTransport();
    // Switches off the local media the rules no longer allow: listed media
    // under the strict test (unless `ignoreList`), the rest leniently.
    // Returns the media it switched off.
    vadiz::MediaFlags adjustMediaFlags(bool ignoreList, const std::vector<signaling::MediaType>& list);
    // MediaDisabled for media just switched off, naming the mute entries
    // that did it; not emitted.
    std::shared_ptr<events::MediaDisabled> disableSelfMedia(const vadiz::MediaFlags& disabled) const;
    // Re-checks the local media where the local participant is now; a
    // medium the server still reports on stays on. `settings` may be null.
    vadiz::MediaFlags adjustMediaSettings(bool allowSoftMute, const signaling::MediaSettings* settings);

    // ---- admin mute notifications ----
    void update(const signaling::MuteParticipant& message);
    void update(const signaling::ForceMediaSettingsChange& message);
    void emitMediaDisabled(const signaling::MuteStates& muteStates, ParticipantKeyCommon initiator, bool byMuteAll,
                           std::optional<RoomId> roomId);
    void emitMediaAllowed(const vadiz::MediaFlags& media, ParticipantKeyCommon initiator, bool requested,
                          bool byMuteAll, std::optional<RoomId> roomId);


    // @@rooms
    using RoomMap = std::unordered_map<RoomId, RoomContext>;
    using RoomIdSet = std::unordered_set<RoomId>;
    using ParticipantKeySet = std::unordered_set<ParticipantKeyInternal>;

    // Session rooms. Handlers collect their effects in sets and emit once at
    // the end: RoomsUpdated, RoomsActivated, participant updates,
    // RoomsDeactivated, RoomsDeleted, RoomsTimedout.
    void update(const signaling::RoomsUpdated& notification);
    void update(const signaling::RoomUpdated& notification);
    // Asks the server for the whole room list ("get-rooms"); a failed request
    // is not repeated.
    void getRooms();
    // Asks the server who is in one room ("get-participant-list-chunk").
    void getRoomParticipants(long long roomId);
    // Applies one room record; creates its context when missing.
    void updateRoom(const signaling::Room& room, RoomIdSet& updatedRooms, RoomIdSet& activatedRooms,
                    RoomIdSet& deactivatedRooms, ParticipantKeySet& changedParticipants);
    void activateRoom(RoomId roomId, RoomIdSet& activatedRooms);
    void activateRoom(RoomMap::iterator room, RoomIdSet& activatedRooms);
    // Sends the present members back to the main room; assignments stay.
    void deactivateRoom(RoomId roomId, RoomIdSet& deactivatedRooms, ParticipantKeySet& changedParticipants);
    void deactivateRoom(RoomMap::iterator room, RoomIdSet& deactivatedRooms, ParticipantKeySet& changedParticipants);
    // Erases a room and releases its members; returns the next position so
    // a caller may erase while walking the map.
    RoomMap::iterator removeRoom(RoomMap::iterator room, RoomIdSet& deletedRooms,
                                 ParticipantKeySet& changedParticipants);
    // The room's context and whether it was created now.
    std::pair<RoomMap::iterator, bool> getOrCreateRoom(RoomId roomId);
    void notifyRoomsUpdated(const RoomIdSet& roomIds);
    void notifyRoomsActivated(const RoomIdSet& roomIds);
    void notifyRoomsDeactivated(const RoomIdSet& roomIds);
    void notifyRoomsTimedout(const RoomIdSet& roomIds);
    void notifyRoomsDeleted(const RoomIdSet& roomIds);
    const RoomMap& getRoomMap() const { return m_rooms; }
    const std::unordered_map<ParticipantKeyInternal, RoomId>& getOfflineRoomAssignments() const {
        return m_offlineRoomAssignments;
    }

    // A full room list ("connection" snapshot, "get-rooms" answer): rooms no
    // longer listed are erased, the listed ones updated, with the room events
    // and the participant updates of `changed`. `stamp` in nanoseconds.
    void applyRooms(const std::vector<signaling::Room>& rooms, std::optional<std::int64_t> stamp,
                    ParticipantKeySet& changed, std::string_view context);
    // Erases every room and clears every inRoom flag; emits nothing.
    RoomIdSet dropAllRooms(ParticipantKeySet& changed);

    // Room membership. `room` caches the lookup of `roomId` in m_rooms
    // (may be null; filled in when the room has to be created).
    void assignParticipantToRoom(RoomId roomId, RoomContext*& room, const ParticipantKeyInternal& key,
                                 RoomIdSet& updatedRooms, ParticipantKeySet& changedParticipants, bool assignment,
                                 bool isDelta, RoomId currentRoom);
    void applyRoomMemberIds(RoomId roomId, const std::vector<std::string>& ids, RoomIdSet& updatedRooms,
                            ParticipantKeySet& changedParticipants, bool assignment, bool isDelta,
                            RoomId currentRoom);
    void applyRoomMembers(RoomId roomId, const std::vector<signaling::Participant>& participants,
                          RoomIdSet& updatedRooms, ParticipantKeySet& changedParticipants, bool assignment,
                          bool isDelta, RoomId currentRoom);
    void update(const signaling::RoomParticipantsUpdated& notification);

    // Where the local participant stands, as far as movie visibility goes.
    struct SelfRoomSnapshot {
        bool found = false;
        RoomId roomId = kMainRoomId;
        bool restricted = false;
        bool isAdmin = false;
    };
    SelfRoomSnapshot takeSelfRoomSnapshot() const;

    // Watches the local participant over one operation and, when it ends,
    // stops the shared movies the local user can no longer see. Lives on the
    // stack of a model operation, under the same lock.
    class SelfRoomGuard {
    public:
        explicit SelfRoomGuard(ConversationState& state);
        ~SelfRoomGuard();
        SelfRoomGuard(const SelfRoomGuard&) = delete;
        SelfRoomGuard& operator=(const SelfRoomGuard&) = delete;

    private:
        ConversationState& m_state;
        SelfRoomSnapshot m_before;
    };

    // Waiting hall and chat room.
    void updateWaitingParticipants(const std::vector<signaling::WaitingHallParticipant>& list,
                                   std::string_view context, std::int32_t totalCount, bool additive);
    void updateChatRoom(const signaling::ChatRoomSummary& chatRoom, std::string_view context);
    void update(const signaling::ChatRoomUpdated& notification);
    void requestChatRoom();
    // Pages through the whole waiting hall until the model knows as many
    // waiting users as the server reported.
    void requestAllWaitingParticipants();
    void applyWaitingHallResponse(const signaling::GetWaitingHallCommand& command,
                                  const signaling::GetWaitingHallResponse& response);
    void setWaitingTotalCount(std::int32_t count);
    const std::unordered_set<ParticipantKeyInternal>& getWaitingParticipants() const { return m_waitingParticipants; }
    const std::vector<signaling::WaitingHallParticipant>& getWaitingList() const { return m_waitingList; }
    std::int64_t getWaitingTotalCount() const { return m_waitingTotalCount; }

    // Takes a participant out of the model (remove command answer, hang-up,
    // departed waiting user): keeps its room assignment for a return, erases
    // it (ParticipantLeft) and stops its movies. Refuses the local user.
    void removeParticipant(const ParticipantKeyInternal& key, signaling::HangupReason reason);


    // @@activity
    // ---- activity, speakers and network status ----
    // References the model cannot resolve are logged and skipped; the rest
    // of the input is still applied.
    using MovieMap = std::unordered_map<VideoStreamKeyInternal, MovieRecord>;

    void update(const signaling::StalledActivity& message);
    void update(const transport::StalledActivity& message);
    void update(const signaling::AudioActivity& message);
    void update(const transport::AudioActivity& message);
    // Only read the model: a shared lock is enough.
    void update(const signaling::SpeakerChanged& message) const;
    void update(const transport::SpeakerChanged& message) const;
    void update(const signaling::AcceptedCall& message);
    void update(const transport::IDMappings& message);
    void update(const events::DataChannelReset& event);
    void update(const transport::NetworkStatus& message);
    void update(const events::ParticipantNetworkStatus& event);
    void update(const signaling::CustomData& message);

    // The participant a compacted id of the binary messages denotes.
    ParticipantRecord* findParticipantByCompactedId(std::int32_t compactedId, std::string_view logName);
    const ParticipantRecord* findParticipantByCompactedId(std::int32_t compactedId, std::string_view logName) const;
    // Each stores the value and emits one ParticipantUpdated only when it
    // changed; returns whether it did.
    bool setSpeaking(ParticipantRecord& record, std::uint8_t value);
    bool setNetworkStatus(ParticipantRecord& record, std::uint8_t value);
    bool setNetworkQuality(ParticipantRecord& record, const ParticipantRecord::NetworkQuality& value);
    // Scores the direct link from the worst samples of every participant
    // and stores the score on the local participant.
    void updateDirectNetworkScore();

    const std::unordered_set<ParticipantKeyInternal>& speakingParticipants() const { return m_speakingParticipants; }
    const std::unordered_set<ParticipantKeyInternal>& stalledParticipants() const { return m_stalledParticipants; }
    const std::unordered_map<std::int32_t, VideoStreamKeyInternal>& compactedIds() const { return m_compactedIds; }

    // ---- chat messages, animoji and decorative ids ----
    void update(const signaling::ChatMessage& message);
    void update(const signaling::ParticipantAnimojiChanged& message);
    void update(const signaling::DecorativeParticipantIdChanged& message);

    // ---- shared movies ----
    void update(const signaling::MovieShareStarted& message);
    void update(const signaling::MovieShareStopped& message);
    void update(const transport::MovieUpdateNotification& message);
    // One share info found in a participant record; the owner need not be a
    // known participant.
    void applyMovieShareInfo(signaling::MovieShareInfo info, std::optional<RoomId> roomId);
    void addMovie(const VideoStreamKeyInternal& key, const std::optional<std::string>& externalMovieId,
                  signaling::MovieShareInfo info, std::optional<RoomId> roomId);
    std::pair<MovieMap::iterator, bool> insertOrAssignMovie(const VideoStreamKeyInternal& key,
                                                            const std::optional<std::string>& externalMovieId,
                                                            MovieRecord record);
    void removeMovie(const VideoStreamKeyInternal& key);
    // Emits MovieStopped; returns the entry that follows.
    MovieMap::iterator eraseMovie(MovieMap::iterator entry);
    // The movie's entry; a placeholder is made when the movie is not known.
    MovieMap::iterator findOrStashMovie(const VideoStreamKeyInternal& key, std::string_view description);
    MovieRecord* findMovieByCompactedId(std::int32_t compactedId, std::string_view description);
    std::vector<VideoStreamKeyInternal> getMovieKeys(const ParticipantRecord& record) const;
    // Asked before "add-movie" is sent; may use up a one-time permission.
    bool canEnableMovieSharing();
    const MovieMap& getMovies() const { return m_movies; }

    // ---- records and speech recognition ----
    // Where a conversation's or a room's record lives.
    struct RecordSlot {
        std::optional<signaling::ConversationRecordInfo>& info;
        std::optional<std::int64_t>& clockOffsetNs;
    };

    void update(const signaling::RecordStarted& message);
    void update(const signaling::RecordStopped& message);
    void update(const signaling::ASRStarted& message);
    void update(const signaling::ASRStopped& message);
    // A start whose initiator's external id is still being resolved; room 0
    // is the main conversation.
    void stashRecordStart(RoomId roomId, signaling::RecordStarted message);
    // Applies the completed start only when the same record is still pending.
    void applyPendingRecordStart(RoomId roomId, const signaling::RecordStarted& message);
    void applyRecordInfo(RoomId roomId, const std::optional<signaling::ConversationRecordInfo>& info,
                         std::optional<std::int64_t> stampNs, RecordSlot slot);
    void applyAsrInfo(std::optional<RoomId> roomId, const std::optional<signaling::AsrInfo>& info,
                      std::optional<signaling::AsrInfo>& slot, std::string_view context);
    bool isRecordActive(RoomId roomId) const;
    RecordSlot getRecordSlot(RoomId roomId);
    RecordSlot getMainRecordSlot() { return RecordSlot{m_recordInfo, m_recordClockOffsetNs}; }
    std::optional<signaling::AsrInfo>& getAsrSlot(RoomId roomId);
    void notifyRoomUpdated(RoomId roomId);
    void announceAsrStarted(std::optional<RoomId> roomId, const signaling::AsrInfo& info, std::string_view context);

    const std::optional<signaling::ConversationRecordInfo>& recordInfo() const { return m_recordInfo; }
    const std::optional<std::int64_t>& recordClockOffsetNs() const { return m_recordClockOffsetNs; }
    const std::optional<signaling::AsrInfo>& asrInfo() const { return m_asrInfo; }
    const std::unordered_map<RoomId, signaling::RecordStarted>& pendingRecordStarts() const {
        return m_pendingRoomRecordStarts;
    }

    // @@snapshot
    // ---- connection snapshot, command answers and the local participant ----
    // What storing the server's record of the local participant left to do:
    // the media it switched off and its announcement, not yet emitted.
    struct SelfUpdate {
        vadiz::MediaFlags disabled;
        std::shared_ptr<events::ParticipantUpdated> event;
    };

    // The conversation as the server holds it: "connection" on every
    // signaling connection, "promote-participant" on a promotion.
    void update(const signaling::Connection& message);
    void update(const signaling::PromoteParticipant& message);
    void update(const signaling::OptionsChanged& message);
    void update(const signaling::TopologyChanged& message);
    // What both snapshots share; `changedKeys` collects the participants the
    // caller announces (null: announced here).
    template <class T>
    void updateConversation(const T& message, std::unordered_set<ParticipantKeyInternal>* changedKeys);
    // Without `force` only a change is announced.
    void setConversationOptions(const std::vector<signaling::ConversationOption>& options, bool force);
    // Stores the flag and announces the participant when it changed.
    bool updateParticipantFlag(ParticipantRecord& record, std::optional<bool>& field, std::optional<bool> value);
    void notifyCallConnected();

    // The server's record of the local participant with the local switches
    // laid over; nothing is emitted until completeSelfUpdate.
    SelfUpdate updateSelfParticipant(const signaling::Participant& participant, bool wasConnected);
    void completeSelfUpdate(SelfUpdate update);
    // Optionally announces the local participant, then sends its state map
    // to the server (not while restricted).
    void publishSelfState(bool emitUpdate);
    // The answer to the local user's "change-options"; always announced.
    void setConversationOption(signaling::ConversationOption option, bool enabled);
    void updateSelfNetworkStatus();
    void onSignalingConnection(const events::SignalingConnection& event);
    void onServerTransportReconnect(const events::ServerTransportReconnect& event);
    void onDirectTransportReconnect(const events::DirectTransportReconnect& event);
    void markReconnectingPeers(const events::DirectTransportReconnect& event);
    // Elapsed time of the conversation's record in milliseconds; 0 unknown.
    std::int64_t getRecordDuration() const;
    // Server time in nanoseconds, when a record gave the clock offset.
    std::optional<std::int64_t> getServerTime() const;
    std::int64_t backendClockDiffMs() const { return m_backendClockDiffMs; }

private:
    Owner& m_owner;
    EventDispatcher& m_eventDispatcher;
    metrics::Manager& m_metricsManager;
    bool m_severalParticipantsReported = false;
    std::string m_conversationId;
    ParticipantKeyInternal m_selfKey;
    std::unordered_map<std::int32_t, VideoStreamKeyInternal> m_compactedIds;
    NetworkStatusThresholds m_networkStatusThresholds;
    bool m_isConnected = false;
    bool m_participantUpdatesPending = false;
    ParticipantMap m_participants;
    std::unordered_map<ParticipantKeyInternal, RoomId> m_offlineRoomAssignments;
    std::unordered_map<ParticipantKeyExternal, ParticipantKeyInternal> m_externalKeys;
    std::unordered_map<ParticipantKeyOrbo, ParticipantKeyInternal> m_orboKeys;
    std::unordered_map<VideoStreamKeyInternal, MovieRecord> m_movies;
    std::unordered_map<std::string, MovieKeyInternal> m_movieKeysByExternalId;
    std::unordered_map<MovieKeyOrbo, MovieKeyInternal> m_movieKeysByOwnerVideoId;
    std::unordered_map<RoomId, RoomContext> m_rooms;
    std::unordered_set<ParticipantKeyInternal> m_speakingParticipants;
    std::unordered_set<ParticipantKeyInternal> m_stalledParticipants;
    std::optional<ParticipantKeyInternal> m_pinnedParticipant;
    std::unordered_set<ParticipantKeyInternal> m_waitingParticipants;
    std::vector<signaling::WaitingHallParticipant> m_waitingList;
    std::int64_t m_waitingTotalCount = 0;
    bool m_allWaitingRequested = false;
    std::unordered_set<signaling::ConversationOption> m_conversationOptions;
    signaling::MuteStates m_conversationMuteStates;
    std::vector<signaling::Feature> m_featureSet;
    std::map<signaling::Feature, std::vector<signaling::ParticipantRole>> m_featuresPerRole;
    signaling::Topology m_topology = signaling::Topology::UNKNOWN;
    MediaFlags m_mediaFlags;
    std::optional<bool> m_handState;
    std::optional<bool> m_drawAttentionState;
    std::optional<signaling::ConversationRecordInfo> m_recordInfo;
    std::optional<std::int64_t> m_recordClockOffsetNs;
    std::int64_t m_backendClockDiffMs = 0;
    std::optional<signaling::AsrInfo> m_asrInfo;
    bool m_realtimeAsrEnabled = false;
    bool m_signalingConnected = false;
    bool m_signalingReconnectTimedOut = false;
    TransportState m_transportState;
    std::unique_ptr<StatsAccumulator> m_statsAccumulator;
    AppliedMediaFlags m_appliedMediaFlags;
    std::unordered_map<RoomId, signaling::RecordStarted> m_pendingRoomRecordStarts;

    // @@members
    // model:
    // A participant record in the wire's default form for `key`: the four
    // main media flags present and off, both bitrates present and 0, the
    // device left out when it is 0.
    static signaling::Participant makeDefaultParticipant(const ParticipantKeyInternal& key);
    // snapshot:
    void reportTopologyChanged();
    // Re-checks the local media after the snapshot put us into a room.
    void reevaluateSelfMediaInRoom();
    // rooms:
    // The room effects of one handler, emitted in the fixed order.
    void notifyRoomEffects(const RoomIdSet& updated, const RoomIdSet& activated, const ParticipantKeySet& changed,
                           const RoomIdSet& deactivated, const RoomIdSet& deleted, const RoomIdSet& timedOut);
    // Answers of "get-rooms" and "get-participant-list-chunk" (for `roomId`).
    void applyRoomsResponse(const signaling::GetRoomsResponse& response);
    void applyRoomParticipantsChunk(RoomId roomId, const signaling::GetParticipantListChunkResponse& response);
    // The member-list step shared by the id and record forms.
    void applyRoomMemberKeys(RoomId roomId, const std::vector<ParticipantKeyInternal>& keys, RoomIdSet& updatedRooms,
                             ParticipantKeySet& changedParticipants, bool assignment, bool isDelta,
                             RoomId currentRoom);
    // Stops the movies the local user no longer sees after `before`.
    void pruneMoviesAfterSelfRoomChange(const SelfRoomSnapshot& before);
    // Lets the room tests set the backend clock and look at the waiting state.
    friend struct RoomsProbe;
    // participants:
    // HandLowered when the server lowered the local hand, then the flags.
    void applySelfHandRule(const std::optional<signaling::ParticipantStateRecord>& state);
    // Lets the participant tests look at the tables a leave must clean.
    friend struct ParticipantsProbe;
    // activity:
    NetworkScoreCalculator m_networkScoreCalculator;
    // Replaces the speaking (or stalled) set with the given participants.
    void applySpeakingSet(const std::vector<ParticipantKeyInternal>& speaking);
    void applyStalledSet(const std::vector<ParticipantKeyInternal>& stalled);
    // Makes `stalled` the stalled set; whoever leaves it gets its status
    // back from its network quality.
    void replaceStalledSet(std::unordered_set<ParticipantKeyInternal> stalled);
    // Good (2) or bad (1) as a participant's network quality reads: a score
    // above the threshold, or direct samples, which count as good.
    std::uint8_t networkStatusOf(const ParticipantRecord::NetworkQuality& quality) const;
    // The room a record or speech recognition starts in; a room the model
    // does not know is created, activated and announced.
    RoomContext& roomForSlot(RoomId roomId, std::string_view autocreatedLine);
};

}  // namespace vadiz
