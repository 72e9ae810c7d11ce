#pragma once

// What the client tells the server about a movie it adds to the call: its
// title and preview pictures, without the data the conversation assigns later
// (identifier, initiator, source). The value with which the call core's
// add-movie operation is called and the "metadata" of the "add-movie" command.
// Plain value, usable from any thread.

#include <optional>
#include <string>
#include <vector>

#include "vadiz/signaling/commands_json_fwd.h"
#include "vadiz/signaling/records.h"

namespace vadiz {

struct BasicMovieInfo {
    std::string title;
    std::optional<std::vector<signaling::MovieThumbnail>> thumbnails;

    friend bool operator==(const BasicMovieInfo&, const BasicMovieInfo&) = default;
};

// JSON mapping: "title" (required), then "thumbnails" (only when present).
void loadJson(cereal::JSONInputArchive& ar, BasicMovieInfo& record);
void saveJson(cereal::JSONOutputArchive& ar, const BasicMovieInfo& record);

} // namespace vadiz
