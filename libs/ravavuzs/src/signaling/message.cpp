#include "vadiz/signaling/message.h"

#include "vadiz/signaling/errors.h"

namespace vadiz::signaling {

MessageCategory messageCategoryFromText(std::string_view type) {
  if (type == "notification") return MessageCategory::Notification;
  if (type == "response") return MessageCategory::Response;
  if (type == "error") return MessageCategory::Error;
  return MessageCategory::Unsupported;
}

std::string_view categoryWord(MessageCategory category) {
  switch (category) {
    case MessageCategory::Notification:
      return "notification";
    case MessageCategory::Response:
      return "response";
    case MessageCategory::Error:
      return "error";
    case MessageCategory::Unsupported:
      break;
  }
  return "message";
}

void loadJson(meta::JsonInputArchive& ar, Message& message) {
  meta::readField(ar, "type", message.type);
  meta::readField(ar, "stamp", message.stamp);
}

void loadJson(meta::JsonInputArchive& ar, Notification& message) {
  loadJson(ar, static_cast<Message&>(message));
  meta::readField(ar, "notification", message.notification);
}

void loadJson(meta::JsonInputArchive& ar, SequencedMessage& message) {
  loadJson(ar, static_cast<Message&>(message));
  meta::readField(ar, "sequence", message.sequence);
}

void loadJson(meta::JsonInputArchive& ar, Response& message) {
  loadJson(ar, static_cast<SequencedMessage&>(message));
  meta::readField(ar, "response", message.response);
}

void loadJson(meta::JsonInputArchive& ar, Error& message) {
  loadJson(ar, static_cast<SequencedMessage&>(message));
  meta::readField(ar, "error", message.error);
  meta::readField(ar, "message", message.message);
}

void saveJson(meta::JsonOutputArchive& ar, const Notification& message) { writeEnvelope(ar, message); }
void saveJson(meta::JsonOutputArchive& ar, const Response& message) { writeEnvelope(ar, message); }
void saveJson(meta::JsonOutputArchive& ar, const Error& message) { writeEnvelope(ar, message); }

bool operator==(const Notification& lhs, const Notification& rhs) { return sameEnvelope(lhs, rhs); }
bool operator==(const Response& lhs, const Response& rhs) { return sameEnvelope(lhs, rhs); }
bool operator==(const Error& lhs, const Error& rhs) { return sameEnvelope(lhs, rhs); }

void loadJson(meta::JsonInputArchive& ar, ObsoleteClient& message) {
  loadJson(ar, static_cast<Error&>(message));
  meta::readField(ar, "explanationHtml", message.explanationHtml);
}

void saveJson(meta::JsonOutputArchive& ar, const ObsoleteClient& message) {
  writeEnvelope(ar, message);
  meta::writeField(ar, "explanationHtml", message.explanationHtml);
}

bool operator==(const ObsoleteClient& lhs, const ObsoleteClient& rhs) {
  return sameEnvelope(lhs, rhs) && lhs.explanationHtml == rhs.explanationHtml;
}

}  // namespace vadiz::signaling
