#pragma once

// Keys of media streams: which participant sends it, from which source and,
// for movies and live streams, which movie. They index the track sinks, the
// frame and level callbacks, the conversation state and the layout requests.
// The internal video key has a wire form, the stream token
// ("u42:sCAMERA", "u42:d2:sSCREEN", "g7:sMOVIE:m15").
//
// Plain values: copyable, comparable, hashable (std::hash and boost::hash via
// hash_value) and printable (fmt and ostream). No shared state; any thread.
// Invariants are checked when a key is built and reported through
// VADIZ_ASSERT; the key is still built.

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "vadiz/participant_key.h"
#include "vadiz/value_traits.h"

namespace vadiz {

enum class VideoSourceType : std::uint8_t { UNKNOWN = 0, CAMERA = 1, SCREEN = 2, MOVIE = 3, STREAM = 4, ANIMOJI = 5 };

enum class AudioSourceType : std::uint8_t { UNKNOWN = 0, MIX = 1, MICROPHONE = 2 };

// Fixed names, also the words of the stream token; a video code above 5 and an
// audio code above 2 give the empty text.
std::string_view toString(VideoSourceType source);
std::string_view toString(AudioSourceType source);

// "CAMERA" -> CAMERA ... "ANIMOJI" -> ANIMOJI; anything else (also "UNKNOWN",
// other letter case, the empty text) -> UNKNOWN.
VideoSourceType videoSourceTypeFromName(std::string_view name);

// --- movie keys ---

struct MovieKeyInternal {
    std::int64_t id = 0;  // 0: no movie

    explicit operator bool() const { return id != 0; }

    friend bool operator==(const MovieKeyInternal&, const MovieKeyInternal&) = default;
};

struct MovieKeyExternal {
    std::string id;  // empty: no movie

    explicit operator bool() const { return !id.empty(); }

    friend bool operator==(const MovieKeyExternal&, const MovieKeyExternal&) = default;
};

struct MovieKeyOrbo {
    std::int64_t videoId = -1;  // -1: no movie
    OrboUserId owner;

    explicit operator bool() const { return videoId != -1 && !owner.isNone(); }

    friend bool operator==(const MovieKeyOrbo&, const MovieKeyOrbo&) = default;
};

// Alternatives in fixed order: 0 empty, 1 internal, 2 external, 3 Orbonet.
class MovieKeyCommon {
public:
    using Variant = std::variant<std::monostate, MovieKeyInternal, MovieKeyExternal, MovieKeyOrbo>;

    MovieKeyCommon() = default;
    MovieKeyCommon(MovieKeyInternal key) : m_value(std::move(key)) {}
    MovieKeyCommon(MovieKeyExternal key) : m_value(std::move(key)) {}
    MovieKeyCommon(MovieKeyOrbo key) : m_value(std::move(key)) {}

    std::size_t index() const { return m_value.index(); }
    bool isEmpty() const { return m_value.index() == 0; }
    bool isInternal() const { return m_value.index() == 1; }
    bool isExternal() const { return m_value.index() == 2; }
    bool isOrbo() const { return m_value.index() == 3; }

    // The held alternative; std::bad_variant_access when another is held.
    const MovieKeyInternal& internal() const { return std::get<MovieKeyInternal>(m_value); }
    const MovieKeyExternal& external() const { return std::get<MovieKeyExternal>(m_value); }
    const MovieKeyOrbo& orbo() const { return std::get<MovieKeyOrbo>(m_value); }

    const Variant& variant() const { return m_value; }

    // vadiz::isValid.
    explicit operator bool() const;

    friend bool operator==(const MovieKeyCommon&, const MovieKeyCommon&) = default;

private:
    Variant m_value;
};

// "m15" / VIDEO "abc" / "5_7" (owner text, video id).
std::string toString(const MovieKeyInternal& key);
std::string toString(const MovieKeyExternal& key);
std::string toString(const MovieKeyOrbo& key);
// "VIDEO #15" / VIDEO "abc" / "ORBO_VIDEO #7 by ORBO_USER #5".
std::string toDescription(const MovieKeyInternal& key);
std::string toDescription(const MovieKeyExternal& key);
std::string toDescription(const MovieKeyOrbo& key);

// The whole text as a decimal number, else std::nullopt.
std::optional<std::int64_t> getNumericId(const MovieKeyExternal& key);
// "owner_videoId" as two decimal numbers; trailing characters are ignored.
std::optional<MovieKeyOrbo> parseMovieKeyOrbo(std::string_view text);
// The parse above, or the none key (videoId -1, owner none).
MovieKeyOrbo toOrboMovieKey(const MovieKeyExternal& key);

// "UNKNOWN" for the empty key, else the alternative's text.
std::string toString(const MovieKeyCommon& key);
std::string toDescription(const MovieKeyCommon& key);
std::optional<std::int64_t> getNumericId(const MovieKeyCommon& key);
// Whether a movie id is set (the Orbonet owner is not looked at).
bool hasMovieId(const MovieKeyCommon& key);
bool isValid(const MovieKeyCommon& key);

// --- video stream keys ---

struct VideoStreamKeyInternal {
    VideoSourceType source = VideoSourceType::UNKNOWN;
    ParticipantKeyInternal participantKey;
    MovieKeyInternal movieKey;

    VideoStreamKeyInternal() = default;
    // Reports a movie key on a camera or screen stream.
    VideoStreamKeyInternal(VideoSourceType source, ParticipantKeyInternal participantKey,
                           MovieKeyInternal movieKey = {});

    bool isCamera() const { return source == VideoSourceType::CAMERA; }
    bool isScreencast() const { return source == VideoSourceType::SCREEN; }

    friend bool operator==(const VideoStreamKeyInternal&, const VideoStreamKeyInternal&) = default;
};

struct VideoStreamKeyExternal {
    VideoSourceType source = VideoSourceType::UNKNOWN;
    ParticipantKeyExternal participantKey;
    MovieKeyExternal movieKey;

    VideoStreamKeyExternal() = default;
    VideoStreamKeyExternal(VideoSourceType source, ParticipantKeyExternal participantKey,
                           MovieKeyExternal movieKey = {});

    bool isCamera() const { return source == VideoSourceType::CAMERA; }
    bool isScreencast() const { return source == VideoSourceType::SCREEN; }

    friend bool operator==(const VideoStreamKeyExternal&, const VideoStreamKeyExternal&) = default;
};

struct VideoStreamKeyOrbo {
    VideoSourceType source = VideoSourceType::UNKNOWN;
    ParticipantKeyOrbo participantKey;
    MovieKeyOrbo movieKey;

    VideoStreamKeyOrbo() = default;
    VideoStreamKeyOrbo(VideoSourceType source, ParticipantKeyOrbo participantKey, MovieKeyOrbo movieKey = {});

    bool isCamera() const { return source == VideoSourceType::CAMERA; }
    bool isScreencast() const { return source == VideoSourceType::SCREEN; }

    friend bool operator==(const VideoStreamKeyOrbo&, const VideoStreamKeyOrbo&) = default;
};

// The kind of key getVideoStreamKey builds.
enum class VideoStreamKeyKind : std::uint8_t { Internal = 1, External = 2, Orbo = 3 };

// Alternatives in fixed order: 0 empty, 1 internal, 2 external, 3 Orbonet.
class VideoStreamKeyCommon {
public:
    using Variant = std::variant<std::monostate, VideoStreamKeyInternal, VideoStreamKeyExternal, VideoStreamKeyOrbo>;

    VideoStreamKeyCommon() = default;
    VideoStreamKeyCommon(VideoStreamKeyInternal key) : m_value(std::move(key)) {}
    VideoStreamKeyCommon(VideoStreamKeyExternal key) : m_value(std::move(key)) {}
    VideoStreamKeyCommon(VideoStreamKeyOrbo key) : m_value(std::move(key)) {}
    // The movie key must be empty or of the participant key's kind; one of
    // another kind is reported and replaced by that kind's none value.
    VideoStreamKeyCommon(VideoSourceType source, ParticipantKeyInternal participantKey, const MovieKeyCommon& movieKey);
    VideoStreamKeyCommon(VideoSourceType source, ParticipantKeyExternal participantKey, const MovieKeyCommon& movieKey);
    VideoStreamKeyCommon(VideoSourceType source, ParticipantKeyOrbo participantKey, const MovieKeyCommon& movieKey);

    std::size_t index() const { return m_value.index(); }
    bool isEmpty() const { return m_value.index() == 0; }
    bool isInternal() const { return m_value.index() == 1; }
    bool isExternal() const { return m_value.index() == 2; }
    bool isOrbo() const { return m_value.index() == 3; }

    const VideoStreamKeyInternal& internal() const { return std::get<VideoStreamKeyInternal>(m_value); }
    const VideoStreamKeyExternal& external() const { return std::get<VideoStreamKeyExternal>(m_value); }
    const VideoStreamKeyOrbo& orbo() const { return std::get<VideoStreamKeyOrbo>(m_value); }

    const VideoStreamKeyInternal* getInternal() const { return std::get_if<VideoStreamKeyInternal>(&m_value); }
    const VideoStreamKeyExternal* getExternal() const { return std::get_if<VideoStreamKeyExternal>(&m_value); }
    const VideoStreamKeyOrbo* getOrbo() const { return std::get_if<VideoStreamKeyOrbo>(&m_value); }

    const Variant& variant() const { return m_value; }

    // vadiz::isValid.
    explicit operator bool() const;

    friend bool operator==(const VideoStreamKeyCommon&, const VideoStreamKeyCommon&) = default;

private:
    Variant m_value;
};

// Builds a key of the requested kind; a participant or movie key of another
// kind is reported and replaced by that kind's none value.
VideoStreamKeyCommon getVideoStreamKey(VideoStreamKeyKind kind, const ParticipantKeyCommon& participantKey,
                                       VideoSourceType source, const MovieKeyCommon& movieKey = {});

// "u42:sCAMERA", "u42:d2:sSCREEN", "g7:sMOVIE:m15".
std::string toStreamToken(const VideoStreamKeyInternal& key);
// Reads a stream token; std::nullopt when malformed or without a participant.
// Without an "s" part the source is CAMERA, or UNKNOWN when a movie id is set.
std::optional<VideoStreamKeyInternal> parseVideoStreamKeyInternal(std::string_view token);

// "CAMERA from USER_#42_DEV1", "MOVIE from GROUP_#7 (VIDEO #15)"; with
// participantOnly a camera or animoji stream prints the participant alone.
std::string toDescription(const VideoStreamKeyInternal& key, bool participantOnly = false);
std::string toDescription(const VideoStreamKeyExternal& key, bool participantOnly = false);
std::string toDescription(const VideoStreamKeyOrbo& key, bool participantOnly = false);

std::string toString(const VideoStreamKeyInternal& key);
std::string toString(const VideoStreamKeyExternal& key);
std::string toString(const VideoStreamKeyOrbo& key);
// "UNKNOWN" for the empty key, else the description of the alternative.
std::string toString(const VideoStreamKeyCommon& key);

bool isValid(const VideoStreamKeyCommon& key);
bool isAnimoji(const VideoStreamKeyCommon& key);
VideoSourceType getSourceType(const VideoStreamKeyCommon& key);
ParticipantKeyCommon getParticipantKey(const VideoStreamKeyCommon& key);
MovieKeyCommon getMovieKey(const VideoStreamKeyCommon& key);

VideoStreamKeyOrbo toOrboVideoStreamKey(const VideoStreamKeyExternal& key);

// --- audio stream keys ---

struct AudioStreamKeyInternal {
    ParticipantKeyInternal participantKey;
    AudioSourceType source = AudioSourceType::UNKNOWN;

    AudioStreamKeyInternal() = default;
    // Reports a participant key that tests false (even the mix has one).
    AudioStreamKeyInternal(ParticipantKeyInternal participantKey, AudioSourceType source);

    friend bool operator==(const AudioStreamKeyInternal&, const AudioStreamKeyInternal&) = default;
};

struct AudioStreamKeyCommon {
    ParticipantKeyCommon participantKey;
    AudioSourceType source = AudioSourceType::UNKNOWN;

    AudioStreamKeyCommon() = default;
    AudioStreamKeyCommon(ParticipantKeyCommon participantKey, AudioSourceType source);

    friend bool operator==(const AudioStreamKeyCommon&, const AudioStreamKeyCommon&) = default;
};

// "MICROPHONE from USER_#42", "audio MIX for USER_#42".
std::string toDescription(const AudioStreamKeyInternal& key);
std::string toDescription(const AudioStreamKeyCommon& key);
std::string toString(const AudioStreamKeyInternal& key);
std::string toString(const AudioStreamKeyCommon& key);

// --- hashes (in-process only) ---

std::size_t hash_value(const MovieKeyInternal& key);
std::size_t hash_value(const MovieKeyExternal& key);
std::size_t hash_value(const MovieKeyOrbo& key);
std::size_t hash_value(const MovieKeyCommon& key);
std::size_t hash_value(const VideoStreamKeyInternal& key);
std::size_t hash_value(const VideoStreamKeyExternal& key);
std::size_t hash_value(const VideoStreamKeyOrbo& key);
std::size_t hash_value(const VideoStreamKeyCommon& key);
std::size_t hash_value(const AudioStreamKeyInternal& key);
std::size_t hash_value(const AudioStreamKeyCommon& key);

std::ostream& operator<<(std::ostream& os, VideoSourceType source);
std::ostream& operator<<(std::ostream& os, AudioSourceType source);
std::ostream& operator<<(std::ostream& os, const MovieKeyCommon& key);
std::ostream& operator<<(std::ostream& os, const VideoStreamKeyInternal& key);
std::ostream& operator<<(std::ostream& os, const VideoStreamKeyExternal& key);
std::ostream& operator<<(std::ostream& os, const VideoStreamKeyOrbo& key);
std::ostream& operator<<(std::ostream& os, const VideoStreamKeyCommon& key);
std::ostream& operator<<(std::ostream& os, const AudioStreamKeyInternal& key);
std::ostream& operator<<(std::ostream& os, const AudioStreamKeyCommon& key);

}  // namespace vadiz

VADIZ_HASH_BY_VALUE(vadiz::MovieKeyInternal);
VADIZ_HASH_BY_VALUE(vadiz::MovieKeyExternal);
VADIZ_HASH_BY_VALUE(vadiz::MovieKeyOrbo);
VADIZ_HASH_BY_VALUE(vadiz::MovieKeyCommon);
VADIZ_HASH_BY_VALUE(vadiz::VideoStreamKeyInternal);
VADIZ_HASH_BY_VALUE(vadiz::VideoStreamKeyExternal);
VADIZ_HASH_BY_VALUE(vadiz::VideoStreamKeyOrbo);
VADIZ_HASH_BY_VALUE(vadiz::VideoStreamKeyCommon);
VADIZ_HASH_BY_VALUE(vadiz::AudioStreamKeyInternal);
VADIZ_HASH_BY_VALUE(vadiz::AudioStreamKeyCommon);

VADIZ_FORMAT_AS_STRING(vadiz::VideoSourceType);
VADIZ_FORMAT_AS_STRING(vadiz::AudioSourceType);
VADIZ_FORMAT_AS_STRING(vadiz::MovieKeyCommon);
VADIZ_FORMAT_AS_STRING(vadiz::VideoStreamKeyInternal);
VADIZ_FORMAT_AS_STRING(vadiz::VideoStreamKeyExternal);
VADIZ_FORMAT_AS_STRING(vadiz::VideoStreamKeyOrbo);
VADIZ_FORMAT_AS_STRING(vadiz::VideoStreamKeyCommon);
VADIZ_FORMAT_AS_STRING(vadiz::AudioStreamKeyInternal);
VADIZ_FORMAT_AS_STRING(vadiz::AudioStreamKeyCommon);
