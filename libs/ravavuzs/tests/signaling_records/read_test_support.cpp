#include "read_test_support.h"

#include <fmt/format.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "vadiz/meta/struct_cerealization_error.h"
#include "vadiz/signaling/message_deserializer_registry.h"

namespace vadiz::signaling::testing {

std::string fixtureText(std::string_view relativePath)
{
    const std::string path = std::string(SIGNALING_RECORDS_FIXTURES_DIR) + "/" + std::string(relativePath);
    std::ifstream file(path);
    if (!file) throw std::runtime_error("cannot open fixture " + path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

namespace {

const MessageDeserializerInterface& findDeserializer(meta::JsonInputArchive& ar)
{
    std::string type;
    meta::readField(ar, "type", type);
    const auto category = messageCategoryFromText(type);
    if (category == MessageCategory::Unsupported) {
        throw cereal::Exception(fmt::format("'{}' message type is not supported", type));
    }
    std::string wireName;
    meta::readField(ar, type.c_str(), wireName);
    return *MessageDeserializerRegistry::instance().find(category, wireName);
}

} // namespace

std::shared_ptr<Message> readMessage(std::string_view json)
{
    meta::JsonTextReader reader(json);
    return findDeserializer(reader.archive()).deserialize(reader.archive());
}

std::string deserializerName(std::string_view json)
{
    meta::JsonTextReader reader(json);
    return findDeserializer(reader.archive()).name();
}

std::string failureText(const std::function<void()>& read)
{
    try {
        read();
    } catch (const StructCerealizationError& e) {
        return e.what();
    } catch (const std::exception& e) {
        return std::string("other: ") + e.what();
    }
    return "no error";
}

} // namespace vadiz::signaling::testing
