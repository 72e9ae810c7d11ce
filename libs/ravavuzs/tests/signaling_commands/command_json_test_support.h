#pragma once

// Helpers of the command mapping tests: write a record as compact text, read a
// record from text, and capture the text of a mapping failure.

#include "vadiz/meta/compact_json.h"

#include <optional>
#include <string>
#include <string_view>

#include "vadiz/meta/struct_cerealization_error.h"

namespace vadiz::signaling::test {

template <class T>
T readRecord(std::string_view text) {
    meta::JsonTextReader reader(text);
    T record{};
    loadJson(reader.archive(), record);
    return record;
}

// The text of the StructCerealizationError that reading T from `text` raises;
// empty when it reads without error. Any other exception fails the test.
template <class T>
std::optional<std::string> readError(std::string_view text) {
    try {
        (void)readRecord<T>(text);
    } catch (const vadiz::StructCerealizationError& e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

inline constexpr const char* kNotFoundPrefix = "JSON Parsing failed - provided NVP (";

inline std::string notFound(std::string_view key) {
    return std::string(kNotFoundPrefix) + std::string(key) + ") not found";
}

} // namespace vadiz::signaling::test
