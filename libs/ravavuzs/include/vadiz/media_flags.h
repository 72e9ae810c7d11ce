#pragma once

// One bool per kind of media a participant can send, in the order of the
// signaling media types (audio, video, screen sharing, movie sharing, audio
// sharing): which media are allowed, requested or were switched off. Plain
// value, usable from any thread.

#include <cstdint>
#include <string_view>

namespace vadiz {

namespace signaling {
enum class MediaType : std::uint8_t;
}  // namespace signaling

struct MediaFlags {
    bool audio = false;
    bool video = false;
    bool screenSharing = false;
    bool movieSharing = false;
    bool audioSharing = false;

    bool any() const { return audio || video || screenSharing || movieSharing || audioSharing; }

    friend bool operator==(const MediaFlags&, const MediaFlags&) = default;
};

// The name of a media type in log lines: "microphone", "camera",
// "screencast", "movies", "audiocast"; "unknown media source" for anything
// else. UNKNOWN also reports an assertion: no caller may pass it.
std::string_view toDescription(signaling::MediaType type);

}  // namespace vadiz
