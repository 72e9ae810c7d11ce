#pragma once

// Where a cereal JSON input archive stands, read without moving it, and the
// few moves cereal itself does not offer:
//
//   if (const rapidjson::Value* v = findMember(ar, "stamp"); v && v->IsInt64()) ...
//   const ArchivePosition start = archivePosition(ar);
//   try { readValue(ar, a); } catch (const cereal::Exception&) { rewindArchive(ar, start); }
//
// cereal keeps its document and its iterator stack private and offers no way
// to look a key up without throwing when it is absent, nor to give the archive
// a document parsed elsewhere. The optional-field rules and the text reader
// need both to stay linear and cheap on messages with thousands of entries, so
// these functions reach the archive's state. They never change what a read
// through the archive returns. An archive belongs to one thread at a time.

// cereal must come before any RapidJSON header (it redefines RAPIDJSON_ASSERT).
#include <cereal/archives/json.hpp>

#include <cstddef>

namespace vadiz::meta {

// The object or array the archive is reading (the root at the top level).
const rapidjson::Value& currentNode(cereal::JSONInputArchive& ar);

// The value a read of `key` would take from the current object: the member at
// the reading position when it has that name, else the first member of that
// name. Null when there is none, and always for an array.
const rapidjson::Value* findMember(cereal::JSONInputArchive& ar, const char* key);

// The reading position: node depth, position in that node, pending name.
struct ArchivePosition {
  std::size_t depth = 0;
  std::size_t index = 0;
  const char* pendingName = nullptr;
};

ArchivePosition archivePosition(cereal::JSONInputArchive& ar);

// Back to a position taken in the same node or one of its parents: nodes
// entered since are left without moving their parents on.
void rewindArchive(cereal::JSONInputArchive& ar, const ArchivePosition& position);

// Makes the archive read `document` (taken over; `document` is left with the
// archive's previous one) from its root. The root must be an object or an
// array; anything else fails with "rapidjson internal assertion failure:
// IsObject()" as cereal's own parse would.
void adoptDocument(cereal::JSONInputArchive& ar, rapidjson::Document& document);

}  // namespace vadiz::meta
