#pragma once

// The errors the call servers send, one class per wire name we know; any other
// wire name is read into the generic Error. They carry the envelope of Error
// ("type", "stamp", "sequence", "error", "message"); ObsoleteClient also the
// server's explanation. An error that answers a command carries its
// "sequence"; one the server sends on its own account ("conversation-ended")
// has none and reaches only the subscribers of its wire name. Every class is
// read, written and compared (the envelope-only ones through envelope_json.h).
// Read once, then shared read-only on the call core's internal queue.

#include <optional>
#include <string>

#include "vadiz/signaling/envelope_json.h"
#include "vadiz/signaling/message.h"

namespace vadiz::signaling {

// "invalid-request"
class InvalidRequest : public DeserializableError<InvalidRequest> {
public:
  static constexpr bool kEnvelopeOnly = true;
};
// "invalid-token"
class InvalidToken : public DeserializableError<InvalidToken> {
public:
  static constexpr bool kEnvelopeOnly = true;
};
// "conversation-not-found"
class ConversationNotFound : public DeserializableError<ConversationNotFound> {
public:
  static constexpr bool kEnvelopeOnly = true;
};
// "conversation-ended": the call core hangs up.
class ConversationEnded : public DeserializableError<ConversationEnded> {
public:
  static constexpr bool kEnvelopeOnly = true;
};
// "participant-not-found"
class ParticipantNotFound : public DeserializableError<ParticipantNotFound> {
public:
  static constexpr bool kEnvelopeOnly = true;
};
// "illegal-conversation-state"
class IllegalConversationState : public DeserializableError<IllegalConversationState> {
public:
  static constexpr bool kEnvelopeOnly = true;
};
// "illegal-participant-state"
class IllegalParticipantState : public DeserializableError<IllegalParticipantState> {
public:
  static constexpr bool kEnvelopeOnly = true;
};
// "no-call"
class NoCall : public DeserializableError<NoCall> {
public:
  static constexpr bool kEnvelopeOnly = true;
};
// "call-unfeasible"
class CallUnfeasible : public DeserializableError<CallUnfeasible> {
public:
  static constexpr bool kEnvelopeOnly = true;
};
// "participants-limit-reached"
class ParticipantsLimitReached : public DeserializableError<ParticipantsLimitReached> {
public:
  static constexpr bool kEnvelopeOnly = true;
};
// "feature-is-disabled"
class FeatureIsDisabled : public DeserializableError<FeatureIsDisabled> {
public:
  static constexpr bool kEnvelopeOnly = true;
};
// "internal-error"
class InternalError : public DeserializableError<InternalError> {
public:
  static constexpr bool kEnvelopeOnly = true;
};
// "service-unavailable"
class ServiceUnavailable : public DeserializableError<ServiceUnavailable> {
public:
  static constexpr bool kEnvelopeOnly = true;
};
// "conversation-recording"
class ConversationRecording : public DeserializableError<ConversationRecording> {
public:
  static constexpr bool kEnvelopeOnly = true;
};

// "gen.obsoleteClient": the call core hangs up and hands the explanation on.
class ObsoleteClient : public DeserializableError<ObsoleteClient> {
public:
  std::optional<std::string> explanationHtml;
};

// The envelope of Error, then "explanationHtml" (optional text).
void loadJson(meta::JsonInputArchive& ar, ObsoleteClient& message);
void saveJson(meta::JsonOutputArchive& ar, const ObsoleteClient& message);
bool operator==(const ObsoleteClient& lhs, const ObsoleteClient& rhs);

}  // namespace vadiz::signaling
