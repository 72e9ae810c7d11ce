#pragma once

// Notifications about participants: arrivals, media, state, roles, muting,
// pins, promotion and speaking activity. Each is created only by its
// registered deserializer on the signaling dispatcher's queue and then handed
// to handlers on the internal queue as a shared, read-only message.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vadiz/signaling/commands_enums.h"
#include "vadiz/signaling/envelope_json.h"
#include "vadiz/signaling/media_settings.h"
#include "vadiz/signaling/message.h"
#include "vadiz/signaling/participant_state_record.h"
#include "vadiz/signaling/records.h"
#include "vadiz/signaling/records_media.h"

namespace vadiz::signaling {

// A participant was added to the call.
class ParticipantAdded : public DeserializableNotification<ParticipantAdded> {
public:
    static constexpr char kWireName[] = "participant-added";

    std::int64_t callerId{};
    Participant participant;
};

// A participant joined.
class ParticipantJoined : public DeserializableNotification<ParticipantJoined> {
public:
    static constexpr char kWireName[] = "participant-joined";

    Participant participant;
    MediaSettings mediaSettings;
};

// A participant turned a medium on or off.
class MediaSettingsChanged : public DeserializableNotification<MediaSettingsChanged> {
public:
    static constexpr char kWireName[] = "media-settings-changed";

    std::int64_t participantId{};
    ParticipantType participantType{};
    std::optional<std::int8_t> deviceIdx;
    std::optional<PeerId> peerId;
    MediaSettings mediaSettings;
};

// A participant's free-form state changed (a raised hand, for example).
class ParticipantStateChanged : public DeserializableNotification<ParticipantStateChanged> {
public:
    static constexpr char kWireName[] = "participant-state-changed";

    std::int64_t participantId{};
    ParticipantType participantType{};
    std::optional<std::int8_t> deviceIdx;
    PeerId peerId;
    std::optional<ParticipantStateRecord> participantState;
};

// The same for several participants at once.
class ParticipantsStateChanged : public DeserializableNotification<ParticipantsStateChanged> {
public:
    static constexpr char kWireName[] = "participants-state-changed";

    std::vector<ParticipantStateEntry> participants;
};

// An admin changed a participant's roles.
class RolesChanged : public DeserializableNotification<RolesChanged> {
public:
    static constexpr char kWireName[] = "roles-changed";

    std::string adminId;
    std::string participantId;
    std::optional<std::vector<ParticipantRole>> roles;
};

// An admin changed the mute state of one participant or of everybody.
class MuteParticipant : public DeserializableNotification<MuteParticipant> {
public:
    static constexpr char kWireName[] = "mute-participant";

    std::optional<std::string> adminId;
    std::optional<std::string> participantId;
    std::optional<MuteStates> muteStates;
    std::optional<std::vector<MediaType>> unmuteOptions;
    std::optional<std::vector<MediaType>> mediaOptions;
    std::optional<std::vector<MediaType>> requestedMedia;
    std::optional<bool> stateUpdated;
    std::optional<bool> unmute;
    std::optional<bool> muteAll;
    std::optional<std::int64_t> roomId;
};

// A participant was pinned or, with unpin, unpinned.
class PinParticipant : public DeserializableNotification<PinParticipant> {
public:
    static constexpr char kWireName[] = "pin-participant";

    std::string participantId;
    bool unpin{};
    std::optional<std::int64_t> roomId;
};

// The server imposes media settings on this client.
class ForceMediaSettingsChange : public DeserializableNotification<ForceMediaSettingsChange> {
public:
    static constexpr char kWireName[] = "force-media-settings-change";

    MediaSettings mediaSettings;
    MediaSettingsChangeReason reason{};
};

// This client was promoted or, with demote, demoted.
class PromoteParticipant : public DeserializableNotification<PromoteParticipant> {
public:
    static constexpr char kWireName[] = "promote-participant";

    std::optional<bool> demote;
    std::optional<MediaModifiers> mediaModifiers;
    std::optional<Conversation> conversation;
};

class PromotionApproved : public DeserializableNotification<PromotionApproved> {
public:
    static constexpr bool kEnvelopeOnly = true;
    static constexpr char kWireName[] = "promotion-approved";
};

// A participant's decorative identity changed.
class DecorativeParticipantIdChanged : public DeserializableNotification<DecorativeParticipantIdChanged> {
public:
    static constexpr char kWireName[] = "decorative-participant-id-changed";

    std::string participantId;
    std::string decorativeParticipantId;
    std::optional<ExternalId> decorativeExternalParticipantId;
};

// A participant's animated avatar changed.
class ParticipantAnimojiChanged : public DeserializableNotification<ParticipantAnimojiChanged> {
public:
    static constexpr char kWireName[] = "participant-animoji-changed";

    std::string participantId;
};

// Participants whose media stalled.
class StalledActivity : public DeserializableNotification<StalledActivity> {
public:
    static constexpr char kWireName[] = "stalled-activity";

    std::optional<std::vector<std::string>> stalledParticipants;
};

// Participants that are speaking.
class AudioActivity : public DeserializableNotification<AudioActivity> {
public:
    static constexpr char kWireName[] = "audio-activity";

    std::optional<std::vector<std::string>> activeParticipants;
};

// The main speaker changed.
class SpeakerChanged : public DeserializableNotification<SpeakerChanged> {
public:
    static constexpr char kWireName[] = "speaker-changed";

    std::string speaker;
};

// JSON mapping: the envelope first, then the own keys in member order; the
// writer uses the same keys in the same order. Equality compares the envelope,
// then the own members in order. Classes without keys of their own are read by
// their category's envelope reader and written and compared by envelope_json.h.
void loadJson(meta::JsonInputArchive& ar, ParticipantAdded& message);
void saveJson(meta::JsonOutputArchive& ar, const ParticipantAdded& message);
bool operator==(const ParticipantAdded& lhs, const ParticipantAdded& rhs);
void loadJson(meta::JsonInputArchive& ar, ParticipantJoined& message);
void saveJson(meta::JsonOutputArchive& ar, const ParticipantJoined& message);
bool operator==(const ParticipantJoined& lhs, const ParticipantJoined& rhs);
void loadJson(meta::JsonInputArchive& ar, MediaSettingsChanged& message);
void saveJson(meta::JsonOutputArchive& ar, const MediaSettingsChanged& message);
bool operator==(const MediaSettingsChanged& lhs, const MediaSettingsChanged& rhs);
void loadJson(meta::JsonInputArchive& ar, ParticipantStateChanged& message);
void saveJson(meta::JsonOutputArchive& ar, const ParticipantStateChanged& message);
bool operator==(const ParticipantStateChanged& lhs, const ParticipantStateChanged& rhs);
void loadJson(meta::JsonInputArchive& ar, ParticipantsStateChanged& message);
void saveJson(meta::JsonOutputArchive& ar, const ParticipantsStateChanged& message);
bool operator==(const ParticipantsStateChanged& lhs, const ParticipantsStateChanged& rhs);
void loadJson(meta::JsonInputArchive& ar, RolesChanged& message);
void saveJson(meta::JsonOutputArchive& ar, const RolesChanged& message);
bool operator==(const RolesChanged& lhs, const RolesChanged& rhs);
void loadJson(meta::JsonInputArchive& ar, MuteParticipant& message);
void saveJson(meta::JsonOutputArchive& ar, const MuteParticipant& message);
bool operator==(const MuteParticipant& lhs, const MuteParticipant& rhs);
void loadJson(meta::JsonInputArchive& ar, PinParticipant& message);
void saveJson(meta::JsonOutputArchive& ar, const PinParticipant& message);
bool operator==(const PinParticipant& lhs, const PinParticipant& rhs);
void loadJson(meta::JsonInputArchive& ar, ForceMediaSettingsChange& message);
void saveJson(meta::JsonOutputArchive& ar, const ForceMediaSettingsChange& message);
bool operator==(const ForceMediaSettingsChange& lhs, const ForceMediaSettingsChange& rhs);
void loadJson(meta::JsonInputArchive& ar, PromoteParticipant& message);
void saveJson(meta::JsonOutputArchive& ar, const PromoteParticipant& message);
bool operator==(const PromoteParticipant& lhs, const PromoteParticipant& rhs);
void loadJson(meta::JsonInputArchive& ar, DecorativeParticipantIdChanged& message);
void saveJson(meta::JsonOutputArchive& ar, const DecorativeParticipantIdChanged& message);
bool operator==(const DecorativeParticipantIdChanged& lhs, const DecorativeParticipantIdChanged& rhs);
void loadJson(meta::JsonInputArchive& ar, ParticipantAnimojiChanged& message);
void saveJson(meta::JsonOutputArchive& ar, const ParticipantAnimojiChanged& message);
bool operator==(const ParticipantAnimojiChanged& lhs, const ParticipantAnimojiChanged& rhs);
void loadJson(meta::JsonInputArchive& ar, StalledActivity& message);
void saveJson(meta::JsonOutputArchive& ar, const StalledActivity& message);
bool operator==(const StalledActivity& lhs, const StalledActivity& rhs);
void loadJson(meta::JsonInputArchive& ar, AudioActivity& message);
void saveJson(meta::JsonOutputArchive& ar, const AudioActivity& message);
bool operator==(const AudioActivity& lhs, const AudioActivity& rhs);
void loadJson(meta::JsonInputArchive& ar, SpeakerChanged& message);
void saveJson(meta::JsonOutputArchive& ar, const SpeakerChanged& message);
bool operator==(const SpeakerChanged& lhs, const SpeakerChanged& rhs);

} // namespace vadiz::signaling
