// JSON mapping of the participant, moderation and activity notifications: one
// key list per class reads, writes and compares.

#include "field_steps.h"

#include "vadiz/signaling/envelope_json.h"
#include "vadiz/signaling/notifications_participants.h"

namespace vadiz::signaling {

namespace detail {

template <>
struct Fields<ParticipantAdded> {
    template <class Step, class... M>
    static void visit(Step& step, M&... m)
    {
        step("callerId", m.callerId...);
        step("participant", m.participant...);
    }
};

template <>
struct Fields<ParticipantJoined> {
    template <class Step, class... M>
    static void visit(Step& step, M&... m)
    {
        step("participant", m.participant...);
        step("mediaSettings", m.mediaSettings...);
    }
};

template <>
struct Fields<MediaSettingsChanged> {
    template <class Step, class... M>
    static void visit(Step& step, M&... m)
    {
        step("participantId", m.participantId...);
        step("participantType", m.participantType...);
        step("deviceIdx", m.deviceIdx...);
        step("peerId", m.peerId...);
        step("mediaSettings", m.mediaSettings...);
    }
};

template <>
struct Fields<ParticipantStateChanged> {
    template <class Step, class... M>
    static void visit(Step& step, M&... m)
    {
        step("participantId", m.participantId...);
        step("participantType", m.participantType...);
        step("deviceIdx", m.deviceIdx...);
        step("peerId", m.peerId...);
        step("participantState", m.participantState...);
    }
};

template <>
struct Fields<ParticipantsStateChanged> {
    template <class Step, class... M>
    static void visit(Step& step, M&... m)
    {
        step("participants", m.participants...);
    }
};

template <>
struct Fields<RolesChanged> {
    template <class Step, class... M>
    static void visit(Step& step, M&... m)
    {
        step("adminId", m.adminId...);
        step("participantId", m.participantId...);
        step("roles", m.roles...);
    }
};

template <>
struct Fields<MuteParticipant> {
    template <class Step, class... M>
    static void visit(Step& step, M&... m)
    {
        step("adminId", m.adminId...);
        step("participantId", m.participantId...);
        step("muteStates", m.muteStates...);
        step("unmuteOptions", m.unmuteOptions...);
        step("mediaOptions", m.mediaOptions...);
        step("requestedMedia", m.requestedMedia...);
        step("stateUpdated", m.stateUpdated...);
        step("unmute", m.unmute...);
        step("muteAll", m.muteAll...);
        step("roomId", m.roomId...);
    }
};

template <>
struct Fields<PinParticipant> {
    template <class Step, class... M>
    static void visit(Step& step, M&... m)
    {
        step("participantId", m.participantId...);
        step("unpin", m.unpin...);
        step("roomId", m.roomId...);
    }
};

template <>
struct Fields<ForceMediaSettingsChange> {
    template <class Step, class... M>
    static void visit(Step& step, M&... m)
    {
        step("mediaSettings", m.mediaSettings...);
        step("reason", m.reason...);
    }
};

template <>
struct Fields<PromoteParticipant> {
    template <class Step, class... M>
    static void visit(Step& step, M&... m)
    {
        step("demote", m.demote...);
        step("mediaModifiers", m.mediaModifiers...);
        step("conversation", m.conversation...);
    }
};

template <>
struct Fields<DecorativeParticipantIdChanged> {
    template <class Step, class... M>
    static void visit(Step& step, M&... m)
    {
        step("participantId", m.participantId...);
        step("decorativeParticipantId", m.decorativeParticipantId...);
        step("decorativeExternalParticipantId", m.decorativeExternalParticipantId...);
    }
};

template <>
struct Fields<ParticipantAnimojiChanged> {
    template <class Step, class... M>
    static void visit(Step& step, M&... m)
    {
        step("participantId", m.participantId...);
    }
};

template <>
struct Fields<StalledActivity> {
    template <class Step, class... M>
    static void visit(Step& step, M&... m)
    {
        step("stalledParticipants", m.stalledParticipants...);
    }
};

template <>
struct Fields<AudioActivity> {
    template <class Step, class... M>
    static void visit(Step& step, M&... m)
    {
        step("activeParticipants", m.activeParticipants...);
    }
};

template <>
struct Fields<SpeakerChanged> {
    template <class Step, class... M>
    static void visit(Step& step, M&... m)
    {
        step("speaker", m.speaker...);
    }
};

} // namespace detail

VADIZ_MESSAGE_JSON(ParticipantAdded, Notification)
VADIZ_MESSAGE_JSON(ParticipantJoined, Notification)
VADIZ_MESSAGE_JSON(MediaSettingsChanged, Notification)
VADIZ_MESSAGE_JSON(ParticipantStateChanged, Notification)
VADIZ_MESSAGE_JSON(ParticipantsStateChanged, Notification)
VADIZ_MESSAGE_JSON(RolesChanged, Notification)
VADIZ_MESSAGE_JSON(MuteParticipant, Notification)
VADIZ_MESSAGE_JSON(PinParticipant, Notification)
VADIZ_MESSAGE_JSON(ForceMediaSettingsChange, Notification)
VADIZ_MESSAGE_JSON(PromoteParticipant, Notification)
VADIZ_MESSAGE_JSON(DecorativeParticipantIdChanged, Notification)
VADIZ_MESSAGE_JSON(ParticipantAnimojiChanged, Notification)
VADIZ_MESSAGE_JSON(StalledActivity, Notification)
VADIZ_MESSAGE_JSON(AudioActivity, Notification)
VADIZ_MESSAGE_JSON(SpeakerChanged, Notification)

} // namespace vadiz::signaling
