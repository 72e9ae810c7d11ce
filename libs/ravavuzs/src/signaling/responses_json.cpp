// JSON mapping of the responses that carry data of their own: one key list
// per class reads, writes and compares.

#include "field_steps.h"

#include "vadiz/signaling/embedded_message.h"
#include "vadiz/signaling/envelope_json.h"
#include "vadiz/signaling/message_writer.h"
#include "vadiz/signaling/responses_data.h"

namespace vadiz::signaling {

namespace detail {

template <>
struct Fields<RecoverResponse> {
    template <class Step, class... M>
    static void visit(Step& step, M&... m)
    {
        step("messages", m.messages...);
    }
};

template <>
struct Fields<GetWaitingHallResponse> {
    template <class Step, class... M>
    static void visit(Step& step, M&... m)
    {
        step("participants", m.participants...);
        step("hasMore", m.hasMore...);
        step("totalCount", m.totalCount...);
    }
};

template <>
struct Fields<GetHandQueueResponse> {
    template <class Step, class... M>
    static void visit(Step& step, M&... m)
    {
        step("participants", m.participants...);
    }
};

template <>
struct Fields<CreateDumpsResponse> {
    template <class Step, class... M>
    static void visit(Step& step, M&... m)
    {
        step("correlationId", m.correlationId...);
    }
};

template <>
struct Fields<GetRoomsResponse> {
    template <class Step, class... M>
    static void visit(Step& step, M&... m)
    {
        step("rooms", m.rooms...);
    }
};

template <>
struct Fields<GetParticipantListChunkResponse> {
    template <class Step, class... M>
    static void visit(Step& step, M&... m)
    {
        step("chunk", m.chunk...);
    }
};

template <>
struct Fields<GetParticipantsResponse> {
    template <class Step, class... M>
    static void visit(Step& step, M&... m)
    {
        step("participants", m.participants...);
    }
};

} // namespace detail

VADIZ_MESSAGE_JSON(RecoverResponse, Response)
VADIZ_MESSAGE_JSON(GetWaitingHallResponse, Response)
VADIZ_MESSAGE_JSON(GetHandQueueResponse, Response)
VADIZ_MESSAGE_JSON(CreateDumpsResponse, Response)
VADIZ_MESSAGE_JSON(GetRoomsResponse, Response)
VADIZ_MESSAGE_JSON(GetParticipantListChunkResponse, Response)
VADIZ_MESSAGE_JSON(GetParticipantsResponse, Response)

} // namespace vadiz::signaling
