#pragma once

// The JSON record mapping in one include: values by type and the plain-field
// step (serialize_json_std.h), the optional-field step (optional.h) and named
// choices (serialize_json_named_variant.h), over cereal's JSON archives.
//
//   void loadJson(vadiz::meta::JsonInputArchive& ar, Hungup& m) {
//     loadJson(ar, static_cast<Notification&>(m));           // base record first
//     vadiz::meta::readField(ar, "participantId", m.participantId);  // plain: required
//     vadiz::meta::readField(ar, "reason", m.reason);                // std::optional: tolerated
//   }
//
// Parsing received text: json_body.h; compact text out: compact_json.h.

// cereal must come before any RapidJSON header (it redefines RAPIDJSON_ASSERT).
#include <cereal/archives/json.hpp>

#include "vadiz/meta/optional.h"
#include "vadiz/meta/serialize_json_named_variant.h"
#include "vadiz/meta/serialize_json_std.h"
