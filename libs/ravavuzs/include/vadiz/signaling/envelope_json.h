#pragma once

// Writing and comparing the envelope keys of a received message, for the
// writers and equality operators of the notification, response and error
// classes (their readers are those of message.h):
//
//   void saveJson(meta::JsonOutputArchive& ar, const Hungup& m) {
//       writeEnvelope(ar, m);          // "type", "stamp", "notification"
//       ...                            // then the own keys
//   }
//
// Keys in the order "type", "stamp", then "notification" | "sequence",
// "response" | "sequence", "error", "message"; the optional ones only when
// present. Stateless; any thread.

#include <type_traits>

#include "vadiz/meta/json_archive.h"
#include "vadiz/signaling/message.h"

namespace vadiz::signaling {

void writeEnvelope(meta::JsonOutputArchive& ar, const Notification& message);
void writeEnvelope(meta::JsonOutputArchive& ar, const Response& message);
void writeEnvelope(meta::JsonOutputArchive& ar, const Error& message);

// Equal when every envelope field is equal, in key order.
bool sameEnvelope(const Notification& lhs, const Notification& rhs);
bool sameEnvelope(const Response& lhs, const Response& rhs);
bool sameEnvelope(const Error& lhs, const Error& rhs);

// The notifications and responses that carry nothing but the envelope mark
// themselves with `static constexpr bool kEnvelopeOnly = true;` and are
// written and compared by these.
template <class T>
concept EnvelopeOnlyMessage = std::is_base_of_v<Message, T> && T::kEnvelopeOnly;

template <EnvelopeOnlyMessage T>
void saveJson(meta::JsonOutputArchive& ar, const T& message)
{
    writeEnvelope(ar, message);
}

template <EnvelopeOnlyMessage T>
bool operator==(const T& lhs, const T& rhs)
{
    return sameEnvelope(lhs, rhs);
}

} // namespace vadiz::signaling
