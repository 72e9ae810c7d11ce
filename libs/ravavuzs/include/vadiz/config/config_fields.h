#pragma once

// Shared vocabulary of the call configuration records: the optional member
// kinds and the declarations of their JSON entry points. Records are plain
// values, usable on any thread.

#include <cstdint>
#include <optional>
#include <string>

namespace cereal {
class JSONInputArchive;
class JSONOutputArchive;
}  // namespace cereal

namespace vadiz::config {

// An absent member means "not configured": the consumer keeps its own default.
using OptSize = std::optional<std::uint64_t>;
using OptInt = std::optional<std::int32_t>;
using OptFloat = std::optional<float>;
using OptBool = std::optional<bool>;
using OptText = std::optional<std::string>;

}  // namespace vadiz::config

// Field-by-field JSON mapping of one record (vadiz/meta/json_archive.h): the
// archive's current node is the record's object. loadJson replaces the whole
// record; an unreadable optional member stays absent, a missing required one
// raises vadiz::StructCerealizationError.
#define VADIZ_CONFIG_RECORD_JSON(Type)                                 \
    void loadJson(cereal::JSONInputArchive& ar, Type& record);        \
    void saveJson(cereal::JSONOutputArchive& ar, const Type& record)

// The same under cereal's own names, so a record can also be handed to a
// cereal archive directly: ar(cereal::make_nvp("aec3", config)).
#define VADIZ_CONFIG_RECORD_CEREAL(Type)                           \
    void load(cereal::JSONInputArchive& ar, Type& record);        \
    void save(cereal::JSONOutputArchive& ar, const Type& record)
