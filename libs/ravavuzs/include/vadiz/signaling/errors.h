#pragma once

// The errors the call servers send, one class per wire name we know; any other
// wire name is read into the generic Error. They carry the envelope of Error
// ("type", "stamp", "sequence", "error", "message"); ObsoleteClient also the
// server's explanation. Read once, then shared read-only on the call core's
// internal queue.

#include <optional>
#include <string>

#include "vadiz/signaling/message.h"

namespace vadiz::signaling {

// "invalid-request"
class InvalidRequest : public DeserializableError<InvalidRequest> {};
// "invalid-token"
class InvalidToken : public DeserializableError<InvalidToken> {};
// "conversation-not-found"
class ConversationNotFound : public DeserializableError<ConversationNotFound> {};
// "conversation-ended": the call core hangs up.
class ConversationEnded : public DeserializableError<ConversationEnded> {};
// "participant-not-found"
class ParticipantNotFound : public DeserializableError<ParticipantNotFound> {};
// "illegal-conversation-state"
class IllegalConversationState : public DeserializableError<IllegalConversationState> {};
// "illegal-participant-state"
class IllegalParticipantState : public DeserializableError<IllegalParticipantState> {};
// "no-call"
class NoCall : public DeserializableError<NoCall> {};
// "call-unfeasible"
class CallUnfeasible : public DeserializableError<CallUnfeasible> {};
// "participants-limit-reached"
class ParticipantsLimitReached : public DeserializableError<ParticipantsLimitReached> {};
// "feature-is-disabled"
class FeatureIsDisabled : public DeserializableError<FeatureIsDisabled> {};
// "internal-error"
class InternalError : public DeserializableError<InternalError> {};
// "service-unavailable"
class ServiceUnavailable : public DeserializableError<ServiceUnavailable> {};
// "conversation-recording"
class ConversationRecording : public DeserializableError<ConversationRecording> {};

// "gen.obsoleteClient": the call core hangs up and hands the explanation on.
class ObsoleteClient : public DeserializableError<ObsoleteClient> {
public:
  std::optional<std::string> explanationHtml;
};

// The envelope of Error, then "explanationHtml" (optional text).
void loadJson(meta::JsonInputArchive& ar, ObsoleteClient& message);

}  // namespace vadiz::signaling
