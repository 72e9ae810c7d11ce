// JSON mapping of the conversation-wide notifications: features and options,
// feedback, movies, recordings, speech recognition, chat and session rooms.
// One key list per class reads, writes and compares.

#include "field_steps.h"

#include "vadiz/signaling/envelope_json.h"
#include "vadiz/signaling/notifications_conference.h"

namespace vadiz::signaling {

namespace detail {

template <>
struct Fields<FeatureSetChanged> {
    template <class Step, class... M>
    static void visit(Step& step, M&... m)
    {
        step("features", m.features...);
    }
};

template <>
struct Fields<FeaturesPerRoleChanged> {
    template <class Step, class... M>
    static void visit(Step& step, M&... m)
    {
        step("featuresPerRole", m.featuresPerRole...);
    }
};

template <>
struct Fields<OptionsChanged> {
    template <class Step, class... M>
    static void visit(Step& step, M&... m)
    {
        step("options", m.options...);
    }
};

template <>
struct Fields<JoinLinkChanged> {
    template <class Step, class... M>
    static void visit(Step& step, M&... m)
    {
        step("joinLink", m.joinLink...);
    }
};

template <>
struct Fields<FeedbackReceived> {
    template <class Step, class... M>
    static void visit(Step& step, M&... m)
    {
        step("feedback", m.feedback...);
        step("roomId", m.roomId...);
    }
};

template <>
struct Fields<MovieShareStarted> {
    template <class Step, class... M>
    static void visit(Step& step, M&... m)
    {
        step("movieShareInfo", m.movieShareInfo...);
        step("roomId", m.roomId...);
    }
};

template <>
struct Fields<MovieShareStopped> {
    template <class Step, class... M>
    static void visit(Step& step, M&... m)
    {
        step("movieId", m.movieId...);
        step("initiatorId", m.initiatorId...);
        step("source", m.source...);
        step("roomId", m.roomId...);
    }
};

template <>
struct Fields<RecordStarted> {
    template <class Step, class... M>
    static void visit(Step& step, M&... m)
    {
        step("recordInfo", m.recordInfo...);
        step("roomId", m.roomId...);
    }
};

template <>
struct Fields<RecordStopped> {
    template <class Step, class... M>
    static void visit(Step& step, M&... m)
    {
        step("recordMovieId", m.recordMovieId...);
        step("participant", m.participant...);
        step("roomId", m.roomId...);
    }
};

template <>
struct Fields<ASRStarted> {
    template <class Step, class... M>
    static void visit(Step& step, M&... m)
    {
        step("asrInfo", m.asrInfo...);
        step("roomId", m.roomId...);
    }
};

template <>
struct Fields<ASRStopped> {
    template <class Step, class... M>
    static void visit(Step& step, M&... m)
    {
        step("roomId", m.roomId...);
    }
};

template <>
struct Fields<ChatMessage> {
    template <class Step, class... M>
    static void visit(Step& step, M&... m)
    {
        step("participantId", m.participantId...);
        step("participantType", m.participantType...);
        step("deviceIdx", m.deviceIdx...);
        step("direct", m.direct...);
        step("message", m.message...);
    }
};

template <>
struct Fields<ChatRoomUpdated> {
    template <class Step, class... M>
    static void visit(Step& step, M&... m)
    {
        step("eventType", m.eventType...);
        step("totalCount", m.totalCount...);
        step("firstParticipants", m.firstParticipants...);
    }
};

template <>
struct Fields<RoomsUpdated> {
    template <class Step, class... M>
    static void visit(Step& step, M&... m)
    {
        step("updates", m.updates...);
    }
};

template <>
struct Fields<RoomParticipantsUpdated> {
    template <class Step, class... M>
    static void visit(Step& step, M&... m)
    {
        step("roomId", m.roomId...);
        step("participantCount", m.participantCount...);
        step("addedParticipantIds", m.addedParticipantIds...);
        step("addedParticipants", m.addedParticipants...);
        step("removedParticipantMarkers", m.removedParticipantMarkers...);
    }
};

template <>
struct Fields<RoomUpdated> {
    template <class Step, class... M>
    static void visit(Step& step, M&... m)
    {
        step("events", m.events...);
        step("room", m.room...);
        step("roomId", m.roomId...);
        step("deactivate", m.deactivate...);
    }
};

} // namespace detail

VADIZ_MESSAGE_JSON(FeatureSetChanged, Notification)
VADIZ_MESSAGE_JSON(FeaturesPerRoleChanged, Notification)
VADIZ_MESSAGE_JSON(OptionsChanged, Notification)
VADIZ_MESSAGE_JSON(JoinLinkChanged, Notification)
VADIZ_MESSAGE_JSON(FeedbackReceived, Notification)
VADIZ_MESSAGE_JSON(MovieShareStarted, Notification)
VADIZ_MESSAGE_JSON(MovieShareStopped, Notification)
VADIZ_MESSAGE_JSON(RecordStarted, Notification)
VADIZ_MESSAGE_JSON(RecordStopped, Notification)
VADIZ_MESSAGE_JSON(ASRStarted, Notification)
VADIZ_MESSAGE_JSON(ASRStopped, Notification)
VADIZ_MESSAGE_JSON(ChatMessage, Notification)
VADIZ_MESSAGE_JSON(ChatRoomUpdated, Notification)
VADIZ_MESSAGE_JSON(RoomsUpdated, Notification)
VADIZ_MESSAGE_JSON(RoomParticipantsUpdated, Notification)
VADIZ_MESSAGE_JSON(RoomUpdated, Notification)

} // namespace vadiz::signaling
