// Writing and comparing the envelopes of received messages, key by key in
// the order their readers use.

#include "vadiz/signaling/envelope_json.h"

namespace vadiz::signaling {

using meta::writeField;

namespace {

void writeBase(meta::JsonOutputArchive& ar, const Message& message)
{
    writeField(ar, "type", message.type);
    writeField(ar, "stamp", message.stamp);
}

bool sameBase(const Message& lhs, const Message& rhs) { return lhs.type == rhs.type && lhs.stamp == rhs.stamp; }

} // namespace

void writeEnvelope(meta::JsonOutputArchive& ar, const Notification& message)
{
    writeBase(ar, message);
    writeField(ar, "notification", message.notification);
}

void writeEnvelope(meta::JsonOutputArchive& ar, const Response& message)
{
    writeBase(ar, message);
    writeField(ar, "sequence", message.sequence);
    writeField(ar, "response", message.response);
}

void writeEnvelope(meta::JsonOutputArchive& ar, const Error& message)
{
    writeBase(ar, message);
    writeField(ar, "sequence", message.sequence);
    writeField(ar, "error", message.error);
    writeField(ar, "message", message.message);
}

bool sameEnvelope(const Notification& lhs, const Notification& rhs)
{
    return sameBase(lhs, rhs) && lhs.notification == rhs.notification;
}

bool sameEnvelope(const Response& lhs, const Response& rhs)
{
    return sameBase(lhs, rhs) && lhs.sequence == rhs.sequence && lhs.response == rhs.response;
}

bool sameEnvelope(const Error& lhs, const Error& rhs)
{
    return sameBase(lhs, rhs) && lhs.sequence == rhs.sequence && lhs.error == rhs.error && lhs.message == rhs.message;
}

} // namespace vadiz::signaling
