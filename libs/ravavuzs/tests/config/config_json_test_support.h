#pragma once

#include <cereal/archives/json.hpp>

#include <string>
#include <string_view>

#include "vadiz/meta/compact_json.h"
#include "vadiz/meta/json_archive.h"

namespace vadiz::test {

// A record read from a whole JSON text (its root object).
template <class T>
T readJson(std::string_view text) {
    meta::JsonTextReader reader(text);
    T record;
    loadJson(reader.archive(), record);
    return record;
}

// The compact JSON text of a record.
template <class T>
std::string writeJson(const T& record) {
    return meta::toCompactJson(record);
}

// Compact form of hand-written JSON, for comparing with writeJson.
inline std::string compact(std::string_view text) {
    return meta::compactJsonText(text);
}

}  // namespace vadiz::test
