// Messages embedded in other messages go through the same registry and the
// same deserialize step as a message received on its own, so a bad element
// costs only that element.

#include "vadiz/signaling/embedded_message.h"

#include <spdlog/spdlog.h>

#include <optional>
#include <string>

#include "vadiz/meta/json_archive.h"
#include "vadiz/signaling/message_deserializer_registry.h"
#include "vadiz/signaling/message_dispatcher.h"

namespace vadiz::signaling {

namespace {

// Moves past a scalar element (it cannot be entered as a node); one of the
// JSON scalar kinds always fits.
template <class T>
bool trySkip(meta::JsonInputArchive& ar) {
    T ignored{};
    try {
        ar.loadValue(ignored);
        return true;
    } catch (const cereal::RapidJSONException&) {
        return false;
    }
}

void skipScalar(meta::JsonInputArchive& ar) {
    trySkip<std::nullptr_t>(ar) || trySkip<bool>(ar) || trySkip<std::int64_t>(ar) || trySkip<std::uint64_t>(ar) ||
        trySkip<double>(ar) || trySkip<std::string>(ar);
}

} // namespace

std::shared_ptr<Message> readEmbeddedMessage(meta::JsonInputArchive& ar) {
    return MessageDispatcher::deserialize(MessageDeserializerRegistry::instance(), ar);
}

void readJsonValue(meta::JsonInputArchive& ar, std::shared_ptr<Message>& message) {
    message.reset();
    std::optional<meta::InputNode> node;
    try {
        node.emplace(ar);
    } catch (const cereal::RapidJSONException& e) {
        // Logged as the dispatcher logs a message it could not classify.
        spdlog::error("On message deserialization: {}", e.what());
        skipScalar(ar);
        return;
    }
    message = readEmbeddedMessage(ar);
}

} // namespace vadiz::signaling
