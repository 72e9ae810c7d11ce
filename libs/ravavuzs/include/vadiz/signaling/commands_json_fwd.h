#pragma once

// The JSON archives that the records of our commands map themselves onto
// (vadiz/meta/json_archive.h), declared without pulling cereal and RapidJSON
// into every header that only needs the records.

namespace cereal {
class JSONInputArchive;
class JSONOutputArchive;
} // namespace cereal
