// Reading and writing of free-form JSON values (chat payloads, transmitted
// data). Reading tries the kinds in a fixed order at the same position; when
// none fits, the key missing included, it fails as a variant does.

#include "vadiz/meta/json_archive.h"

#include <cmath>
#include <string>
#include <utility>

#include "vadiz/signaling/json_value.h"

namespace vadiz::signaling {

namespace {

// Reads the value at the pending name (or, after a first try, at the position
// that try found) when it has T's JSON kind; otherwise stays where it is.
template <class T>
bool tryRead(meta::JsonInputArchive& ar, JsonValue& value) {
    T read{};
    try {
        ar.loadValue(read);
    } catch (const cereal::RapidJSONException&) {
        ar.setNextName(nullptr);
        return false;
    }
    value = JsonValue(std::move(read));
    return true;
}

void readContainer(meta::JsonInputArchive& ar, JsonValue& value) {
    std::optional<meta::InputNode> node;
    try {
        node.emplace(ar);
    } catch (const cereal::RapidJSONException&) {
        // Neither object nor array, nor any scalar tried before: a boolean.
        throw cereal::Exception(meta::kNoValidVariantText);
    }
    if (node->isArray()) {
        JsonValue::Array array(node->arraySize());
        for (auto& element : array) readJsonValue(ar, element);
        value = JsonValue(std::move(array));
        return;
    }
    JsonValue::Object object;
    while (const char* name = node->currentName()) {
        JsonValue member;
        readJsonValue(ar, member);
        object.emplace(name, std::move(member));  // the first of two equal names wins
    }
    value = JsonValue(std::move(object));
}

} // namespace

void readJsonValue(meta::JsonInputArchive& ar, JsonValue& value) {
    try {
        if (tryRead<std::nullptr_t>(ar, value) || tryRead<std::int64_t>(ar, value) || tryRead<double>(ar, value) ||
            tryRead<std::string>(ar, value)) {
            return;
        }
    } catch (const cereal::RapidJSONException&) {
        throw;
    } catch (const cereal::Exception&) {
        // No value to try at all: the key is missing, or the end of an array
        // or object was reached. Every alternative fails on that.
        ar.setNextName(nullptr);
        throw cereal::Exception(meta::kNoValidVariantText);
    }
    readContainer(ar, value);
}

void writeJsonValue(meta::JsonOutputArchive& ar, const JsonValue& value) {
    std::visit(
        [&ar](const auto& alternative) {
            using T = std::decay_t<decltype(alternative)>;
            if constexpr (std::is_same_v<T, std::nullptr_t>) {
                ar.writeName();
                ar.saveValue(nullptr);
            } else if constexpr (std::is_same_v<T, double>) {
                // RapidJSON writes nothing for these and would leave a key without a value.
                if (!std::isfinite(alternative)) throw cereal::Exception("JSON writing failed - number is not finite");
                ar.writeName();
                ar.saveValue(alternative);
            } else if constexpr (std::is_same_v<T, std::int64_t> || std::is_same_v<T, std::string>) {
                ar.writeName();
                ar.saveValue(alternative);
            } else if constexpr (std::is_same_v<T, JsonValue::Object>) {
                ar.startNode();
                for (const auto& [name, member] : alternative) {
                    ar.setNextName(name.c_str());
                    writeJsonValue(ar, member);
                }
                ar.finishNode();
            } else {
                ar.startNode();
                ar.makeArray();
                for (const auto& element : alternative) writeJsonValue(ar, element);
                ar.finishNode();
            }
        },
        value.value());
}

} // namespace vadiz::signaling
