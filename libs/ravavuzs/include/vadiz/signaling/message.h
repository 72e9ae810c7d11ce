#pragma once

// The class tree of every incoming signaling message.
//
//   class AcceptCallResponse : public DeserializableResponse<AcceptCallResponse> {
//    public:
//     std::optional<Conversation> conversation;   // plain data members only
//   };
//   void loadJson(meta::JsonInputArchive& ar, AcceptCallResponse& m) {
//     loadJson(ar, static_cast<Response&>(m));     // the envelope first
//     meta::readField(ar, "conversation", m.conversation);
//   }
//
// A class without keys of its own needs no loadJson: the one of its category
// base is chosen. Messages are read once by the deserializer registry, then
// shared read-only (std::shared_ptr<Message>) between the handlers on the
// call core's internal queue; they are safe to read from any thread.

// cereal must come before any RapidJSON header (it redefines RAPIDJSON_ASSERT).
#include <cereal/archives/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "vadiz/meta/json_archive.h"

namespace vadiz::signaling {

// Index of the category of a message ("type"), also used as the index of the
// registry's tables.
enum class MessageCategory : std::uint8_t { Unsupported = 0, Notification = 1, Response = 2, Error = 3 };

// "notification" 1, "response" 2, "error" 3 (exact, case-sensitive); else 0.
MessageCategory messageCategoryFromText(std::string_view type);
// "notification", "response", "error"; "message" for Unsupported.
std::string_view categoryWord(MessageCategory category);

// The abstract base of every incoming message.
class Message {
public:
  virtual ~Message() = 0;

  std::string type;
  std::optional<std::int64_t> stamp;
};
inline Message::~Message() = default;

// A notification; also the generic notification of an unregistered wire name.
class Notification : public Message {
public:
  std::string notification;
};

// A message that may answer a command by its sequence number.
class SequencedMessage : public Message {
public:
  std::optional<std::int64_t> sequence;

protected:
  SequencedMessage() = default;
};

// A response; also the generic response of an unregistered wire name.
class Response : public SequencedMessage {
public:
  std::string response;
};

// An error; also the generic error of an unregistered wire name.
class Error : public SequencedMessage {
public:
  std::string error;
  std::optional<std::string> message;
};

// Marks T as a registered concrete message type.
template <class T>
class Deserializable {};

template <class T>
class DeserializableNotification : public Notification, Deserializable<T> {};

template <class T>
class DeserializableResponse : public Response, Deserializable<T> {};

template <class T>
class DeserializableError : public Error, Deserializable<T> {};

// The category of a message class, from its base.
template <class T>
constexpr MessageCategory messageCategoryOf() {
  if constexpr (std::is_base_of_v<Notification, T>) {
    return MessageCategory::Notification;
  } else if constexpr (std::is_base_of_v<Response, T>) {
    return MessageCategory::Response;
  } else if constexpr (std::is_base_of_v<Error, T>) {
    return MessageCategory::Error;
  } else {
    return MessageCategory::Unsupported;
  }
}

// Envelope readers: "type" (required), "stamp" (optional); then
// "notification" | "sequence", "response" | "sequence", "error", "message".
// They are the whole reader of the generic classes and of the classes without
// keys of their own.
void loadJson(meta::JsonInputArchive& ar, Message& message);
void loadJson(meta::JsonInputArchive& ar, Notification& message);
void loadJson(meta::JsonInputArchive& ar, SequencedMessage& message);
void loadJson(meta::JsonInputArchive& ar, Response& message);
void loadJson(meta::JsonInputArchive& ar, Error& message);

// Writers and comparisons of the generic classes: the envelope keys in the
// order above, the optional ones only when present (envelope_json.h). A
// concrete class brings its own (or marks itself kEnvelopeOnly).
void saveJson(meta::JsonOutputArchive& ar, const Notification& message);
void saveJson(meta::JsonOutputArchive& ar, const Response& message);
void saveJson(meta::JsonOutputArchive& ar, const Error& message);
bool operator==(const Notification& lhs, const Notification& rhs);
bool operator==(const Response& lhs, const Response& rhs);
bool operator==(const Error& lhs, const Error& rhs);

}  // namespace vadiz::signaling
