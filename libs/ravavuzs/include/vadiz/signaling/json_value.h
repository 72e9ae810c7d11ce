#pragma once

// A free-form JSON value: the payload of a chat message and the "data" of
// "transmit-data". One of null, 64-bit integer, double, text, object (members
// ordered by name) or array. There is deliberately no boolean: the server's
// payloads never carry one and a boolean is refused when read.
// Plain value, copied freely, usable from any thread.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "vadiz/signaling/commands_json_fwd.h"

namespace vadiz::signaling {

class JsonValue {
public:
    using Object = std::map<std::string, JsonValue>;
    using Array = std::vector<JsonValue>;
    // The order of the alternatives is the order in which a read tries them.
    using Variant = std::variant<std::nullptr_t, std::int64_t, double, std::string, Object, Array>;

    JsonValue() = default;
    JsonValue(std::nullptr_t) {}
    template <std::integral I>
        requires(!std::same_as<I, bool>)
    JsonValue(I value) : m_value(static_cast<std::int64_t>(value)) {}
    JsonValue(double value) : m_value(value) {}
    JsonValue(std::string value) : m_value(std::move(value)) {}
    JsonValue(const char* value) : m_value(std::string(value)) {}
    JsonValue(Object value) : m_value(std::move(value)) {}
    JsonValue(Array value) : m_value(std::move(value)) {}
    // A boolean would otherwise silently become an integer.
    JsonValue(bool) = delete;

    const Variant& value() const { return m_value; }
    Variant& value() { return m_value; }

    bool isNull() const { return std::holds_alternative<std::nullptr_t>(m_value); }

    friend bool operator==(const JsonValue&, const JsonValue&) = default;

private:
    Variant m_value;
};

// JSON mapping, used by the field steps of the records that hold a value.
// Reading tries null, integer, double, text, object and array in this order;
// anything else (a boolean), and a missing key, fails with "JSON Parsing
// failed - no valid variant". Writing refuses a double that is not finite,
// which JSON cannot hold.
void readJsonValue(cereal::JSONInputArchive& ar, JsonValue& value);
void writeJsonValue(cereal::JSONOutputArchive& ar, const JsonValue& value);

} // namespace vadiz::signaling
