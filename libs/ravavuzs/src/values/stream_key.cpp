#include "vadiz/stream_key.h"

#include <ostream>
#include <unordered_map>

#include <fmt/format.h>

#include "decimal_reader.h"
#include "vadiz/common/assert.h"

namespace vadiz {

namespace {

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

std::uint64_t shifted(std::uint8_t value, int shift) {
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int8_t>(value))) << shift;
}

std::uint64_t sourceBits(VideoSourceType source) { return shifted(static_cast<std::uint8_t>(source), 16); }

std::uint64_t textHash(std::string_view text) { return std::hash<std::string_view>{}(text); }

bool carriesMovie(VideoSourceType source) { return source == VideoSourceType::MOVIE || source == VideoSourceType::STREAM; }

// The one description rule for the three kinds; std::nullopt for a source code
// outside the table, which each caller reports.
template <class Key>
std::optional<std::string> describeVideo(const Key& key, bool participantOnly) {
    const std::string participant = toString(key.participantKey);
    switch (key.source) {
        case VideoSourceType::UNKNOWN:
            return fmt::format("{} video from {}", "UNKNOWN", participant);
        case VideoSourceType::CAMERA:
        case VideoSourceType::ANIMOJI:
            if (participantOnly) return fmt::format("{}", participant);
            return fmt::format("{} from {}", toString(key.source), participant);
        case VideoSourceType::SCREEN:
            return fmt::format("{} from {}", toString(key.source), participant);
        case VideoSourceType::MOVIE:
        case VideoSourceType::STREAM:
            return fmt::format("{} from {} ({})", toString(key.source), participant, toDescription(key.movieKey));
    }
    return std::nullopt;
}

template <class Key>
std::optional<std::string> describeAudio(const Key& key) {
    const std::string participant = toString(key.participantKey);
    switch (key.source) {
        case AudioSourceType::UNKNOWN:
            return fmt::format("{} audio from {}", "UNKNOWN", participant);
        case AudioSourceType::MIX:
            return fmt::format("audio {} for {}", "MIX", participant);
        case AudioSourceType::MICROPHONE:
            return fmt::format("{} from {}", "MICROPHONE", participant);
    }
    return std::nullopt;
}

template <class T>
std::ostream& printText(std::ostream& os, const T& value) {
    return os << toString(value);
}

}  // namespace

std::string_view toString(VideoSourceType source) {
    switch (source) {
        case VideoSourceType::UNKNOWN:
            return "UNKNOWN";
        case VideoSourceType::CAMERA:
            return "CAMERA";
        case VideoSourceType::SCREEN:
            return "SCREEN";
        case VideoSourceType::MOVIE:
            return "MOVIE";
        case VideoSourceType::STREAM:
            return "STREAM";
        case VideoSourceType::ANIMOJI:
            return "ANIMOJI";
    }
    return {};
}

std::string_view toString(AudioSourceType source) {
    switch (source) {
        case AudioSourceType::UNKNOWN:
            return "UNKNOWN";
        case AudioSourceType::MIX:
            return "MIX";
        case AudioSourceType::MICROPHONE:
            return "MICROPHONE";
    }
    return {};
}

VideoSourceType videoSourceTypeFromName(std::string_view name) {
    // Token reading looks a name up per stream; built once, thread-safe static.
    static const std::unordered_map<std::string_view, VideoSourceType> table = {
        {"CAMERA", VideoSourceType::CAMERA}, {"SCREEN", VideoSourceType::SCREEN},
        {"MOVIE", VideoSourceType::MOVIE},   {"STREAM", VideoSourceType::STREAM},
        {"ANIMOJI", VideoSourceType::ANIMOJI},
    };
    const auto it = table.find(name);
    return it == table.end() ? VideoSourceType::UNKNOWN : it->second;
}

// --- movie keys ---

std::string toString(const MovieKeyInternal& key) { return fmt::format("m{}", key.id); }
std::string toString(const MovieKeyExternal& key) { return fmt::format("VIDEO \"{0}\"", key.id); }
std::string toString(const MovieKeyOrbo& key) { return fmt::format("{}_{}", toString(key.owner), key.videoId); }

std::string toDescription(const MovieKeyInternal& key) { return fmt::format("VIDEO #{0}", key.id); }
std::string toDescription(const MovieKeyExternal& key) { return fmt::format("VIDEO \"{0}\"", key.id); }
std::string toDescription(const MovieKeyOrbo& key) {
    return fmt::format("ORBO_VIDEO #{} by ORBO_USER #{}", key.videoId, toString(key.owner));
}

std::optional<std::int64_t> getNumericId(const MovieKeyExternal& key) { return values::readWholeDecimal(key.id); }

std::optional<MovieKeyOrbo> parseMovieKeyOrbo(std::string_view text) {
    const auto owner = values::readDecimalPrefix(text);
    if (!owner) return std::nullopt;
    text.remove_prefix(owner->consumed);
    if (text.empty() || text.front() != '_') return std::nullopt;
    text.remove_prefix(1);
    const auto videoId = values::readDecimalPrefix(text);
    if (!videoId) return std::nullopt;
    MovieKeyOrbo key;
    key.owner = OrboUserId(owner->value);
    key.videoId = videoId->value;
    return key;
}

MovieKeyOrbo toOrboMovieKey(const MovieKeyExternal& key) {
    if (auto parsed = parseMovieKeyOrbo(key.id)) return std::move(*parsed);
    return {};
}

std::string toString(const MovieKeyCommon& key) {
    return std::visit(
        [](const auto& value) -> std::string {
            if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::monostate>) {
                return "UNKNOWN";
            } else {
                return toString(value);
            }
        },
        key.variant());
}

std::string toDescription(const MovieKeyCommon& key) {
    return std::visit(
        [](const auto& value) -> std::string {
            if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::monostate>) {
                return "UNKNOWN";
            } else {
                return toDescription(value);
            }
        },
        key.variant());
}

std::optional<std::int64_t> getNumericId(const MovieKeyCommon& key) {
    return std::visit(
        [](const auto& value) -> std::optional<std::int64_t> {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return std::nullopt;
            } else if constexpr (std::is_same_v<T, MovieKeyInternal>) {
                return value.id;
            } else if constexpr (std::is_same_v<T, MovieKeyExternal>) {
                return getNumericId(value);
            } else {
                return value.videoId;
            }
        },
        key.variant());
}

bool hasMovieId(const MovieKeyCommon& key) {
    return std::visit(
        [](const auto& value) -> bool {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return false;
            } else if constexpr (std::is_same_v<T, MovieKeyOrbo>) {
                return value.videoId != -1;
            } else {
                return static_cast<bool>(value);
            }
        },
        key.variant());
}

bool isValid(const MovieKeyCommon& key) {
    return std::visit(
        [](const auto& value) -> bool {
            if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::monostate>) {
                return false;
            } else {
                return static_cast<bool>(value);
            }
        },
        key.variant());
}

MovieKeyCommon::operator bool() const { return isValid(*this); }

// --- video stream keys ---

VideoStreamKeyInternal::VideoStreamKeyInternal(VideoSourceType source, ParticipantKeyInternal participantKey,
                                               MovieKeyInternal movieKey)
    : source(source), participantKey(participantKey), movieKey(movieKey) {
    VADIZ_ASSERT(!(isCamera() || isScreencast()) || !this->movieKey);
}

VideoStreamKeyExternal::VideoStreamKeyExternal(VideoSourceType source, ParticipantKeyExternal participantKey,
                                               MovieKeyExternal movieKey)
    : source(source), participantKey(std::move(participantKey)), movieKey(std::move(movieKey)) {
    VADIZ_ASSERT(!(isCamera() || isScreencast()) || !this->movieKey);
}

VideoStreamKeyOrbo::VideoStreamKeyOrbo(VideoSourceType source, ParticipantKeyOrbo participantKey,
                                       MovieKeyOrbo movieKey)
    : source(source), participantKey(std::move(participantKey)), movieKey(std::move(movieKey)) {
    VADIZ_ASSERT(!(isCamera() || isScreencast()) || !this->movieKey);
}

VideoStreamKeyCommon::VideoStreamKeyCommon(VideoSourceType source, ParticipantKeyInternal participantKey,
                                           const MovieKeyCommon& movieKey) {
    MovieKeyInternal movie;
    if (VADIZ_ASSERT(!movieKey || movieKey.isInternal()) && movieKey.isInternal()) movie = movieKey.internal();
    m_value = VideoStreamKeyInternal(source, participantKey, movie);
}

VideoStreamKeyCommon::VideoStreamKeyCommon(VideoSourceType source, ParticipantKeyExternal participantKey,
                                           const MovieKeyCommon& movieKey) {
    MovieKeyExternal movie;
    if (VADIZ_ASSERT(!movieKey || movieKey.isExternal()) && movieKey.isExternal()) movie = movieKey.external();
    m_value = VideoStreamKeyExternal(source, std::move(participantKey), std::move(movie));
}

VideoStreamKeyCommon::VideoStreamKeyCommon(VideoSourceType source, ParticipantKeyOrbo participantKey,
                                           const MovieKeyCommon& movieKey) {
    MovieKeyOrbo movie;
    if (VADIZ_ASSERT(!movieKey || movieKey.isOrbo()) && movieKey.isOrbo()) movie = movieKey.orbo();
    m_value = VideoStreamKeyOrbo(source, std::move(participantKey), std::move(movie));
}

VideoStreamKeyCommon::operator bool() const { return isValid(*this); }

VideoStreamKeyCommon getVideoStreamKey(VideoStreamKeyKind kind, const ParticipantKeyCommon& participantKey,
                                       VideoSourceType source, const MovieKeyCommon& movieKey) {
    switch (kind) {
        case VideoStreamKeyKind::Internal: {
            VADIZ_ASSERT(participantKey.isInternal() && (!movieKey || movieKey.isInternal()));
            const auto* participant = participantKey.getInternal();
            return VideoStreamKeyInternal(source, participant ? *participant : ParticipantKeyInternal{},
                                          movieKey.isInternal() ? movieKey.internal() : MovieKeyInternal{});
        }
        case VideoStreamKeyKind::External: {
            VADIZ_ASSERT(participantKey.isExternal() && (!movieKey || movieKey.isExternal()));
            const auto* participant = participantKey.getExternal();
            return VideoStreamKeyExternal(source, participant ? *participant : ParticipantKeyExternal{},
                                          movieKey.isExternal() ? movieKey.external() : MovieKeyExternal{});
        }
        case VideoStreamKeyKind::Orbo: {
            VADIZ_ASSERT(participantKey.isOrbo() && (!movieKey || movieKey.isOrbo()));
            const auto* participant = participantKey.getOrbo();
            return VideoStreamKeyOrbo(source, participant ? *participant : ParticipantKeyOrbo{},
                                      movieKey.isOrbo() ? movieKey.orbo() : MovieKeyOrbo{});
        }
    }
    VADIZ_UNREACHABLE();
    return {};
}

std::string toStreamToken(const VideoStreamKeyInternal& key) {
    const std::string participant = toParticipantToken(key.participantKey, false);
    if (carriesMovie(key.source)) {
        return fmt::format("{}:s{}:{}", participant, toString(key.source), toString(key.movieKey));
    }
    return fmt::format("{}:s{}", participant, toString(key.source));
}

std::optional<VideoStreamKeyInternal> parseVideoStreamKeyInternal(std::string_view token) {
    ParticipantKeyInternal participant;
    VideoSourceType source = VideoSourceType::UNKNOWN;
    bool sourceGiven = false;
    std::int64_t movieId = 0;
    std::string_view rest = token;
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        const std::string_view part = rest.substr(0, colon);
        if (part.empty()) return std::nullopt;
        const char first = part.front();
        if (first == 'u' || first == 'g' || isAsciiDigit(first)) {
            if (!parseUGToken(part, participant)) return std::nullopt;
        } else if (first == 'd') {
            if (!parseDToken(part, participant)) return std::nullopt;
        } else if (first == 's') {
            source = videoSourceTypeFromName(part.substr(1));
            if (source == VideoSourceType::UNKNOWN) return std::nullopt;
            sourceGiven = true;
        } else if (first == 'm') {
            const auto id = values::readWholeDecimal(part.substr(1));
            if (!id) return std::nullopt;
            movieId = *id;
        } else {
            return std::nullopt;
        }
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    if (!participant) return std::nullopt;
    if (!sourceGiven && movieId == 0) source = VideoSourceType::CAMERA;
    // Filled field by field: a peer's token with a movie part on a camera
    // stream is its mistake, not a broken check of ours.
    VideoStreamKeyInternal key;
    key.source = source;
    key.participantKey = participant;
    key.movieKey.id = movieId;
    return key;
}

// An out-of-range source is reported once per call and prints as nothing.
std::string toDescription(const VideoStreamKeyInternal& key, bool participantOnly) {
    auto text = describeVideo(key, participantOnly);
    if (!text) {
        VADIZ_ASSERT(false);
        return {};
    }
    return std::move(*text);
}

std::string toDescription(const VideoStreamKeyExternal& key, bool participantOnly) {
    auto text = describeVideo(key, participantOnly);
    if (!text) {
        VADIZ_ASSERT(false);
        return {};
    }
    return std::move(*text);
}

std::string toDescription(const VideoStreamKeyOrbo& key, bool participantOnly) {
    auto text = describeVideo(key, participantOnly);
    if (!text) {
        VADIZ_ASSERT(false);
        return {};
    }
    return std::move(*text);
}

std::string toString(const VideoStreamKeyInternal& key) { return toDescription(key, false); }
std::string toString(const VideoStreamKeyExternal& key) { return toDescription(key, false); }
std::string toString(const VideoStreamKeyOrbo& key) { return toDescription(key, false); }

std::string toString(const VideoStreamKeyCommon& key) {
    return std::visit(
        [](const auto& value) -> std::string {
            if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::monostate>) {
                return "UNKNOWN";
            } else {
                return toDescription(value, false);
            }
        },
        key.variant());
}

bool isValid(const VideoStreamKeyCommon& key) {
    return std::visit(
        [](const auto& value) -> bool {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return false;
            } else {
                if (value.source == VideoSourceType::UNKNOWN) return false;
                if constexpr (std::is_same_v<T, VideoStreamKeyInternal>) {
                    if (!value.participantKey) return false;
                    return !carriesMovie(value.source) || value.movieKey.id != 0;
                } else if constexpr (std::is_same_v<T, VideoStreamKeyExternal>) {
                    if (!value.participantKey) return false;
                    return !carriesMovie(value.source) || !value.movieKey.id.empty();
                } else {
                    if (value.participantKey.user.isNone()) return false;
                    return !carriesMovie(value.source) ||
                           (value.movieKey.videoId != -1 && !value.movieKey.owner.isNone());
                }
            }
        },
        key.variant());
}

bool isAnimoji(const VideoStreamKeyCommon& key) { return getSourceType(key) == VideoSourceType::ANIMOJI; }

VideoSourceType getSourceType(const VideoStreamKeyCommon& key) {
    return std::visit(
        [](const auto& value) -> VideoSourceType {
            if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::monostate>) {
                return VideoSourceType::UNKNOWN;
            } else {
                return value.source;
            }
        },
        key.variant());
}

ParticipantKeyCommon getParticipantKey(const VideoStreamKeyCommon& key) {
    return std::visit(
        [](const auto& value) -> ParticipantKeyCommon {
            if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::monostate>) {
                return {};
            } else {
                return value.participantKey;
            }
        },
        key.variant());
}

MovieKeyCommon getMovieKey(const VideoStreamKeyCommon& key) {
    return std::visit(
        [](const auto& value) -> MovieKeyCommon {
            if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::monostate>) {
                return {};
            } else {
                return value.movieKey;
            }
        },
        key.variant());
}

VideoStreamKeyOrbo toOrboVideoStreamKey(const VideoStreamKeyExternal& key) {
    // Field by field: the external key already passed its checks when built.
    VideoStreamKeyOrbo result;
    result.source = key.source;
    result.participantKey = toOrboParticipantKey(key.participantKey);
    result.movieKey = toOrboMovieKey(key.movieKey);
    return result;
}

// --- audio stream keys ---

AudioStreamKeyInternal::AudioStreamKeyInternal(ParticipantKeyInternal participantKey, AudioSourceType source)
    : participantKey(participantKey), source(source) {
    VADIZ_ASSERT_MSG(participantKey, "participantKey must never be null, even in case of audio mix");
}

AudioStreamKeyCommon::AudioStreamKeyCommon(ParticipantKeyCommon participantKey, AudioSourceType source)
    : participantKey(participantKey), source(source) {
    VADIZ_ASSERT_MSG(participantKey, "participantKey must never be null, even in case of audio mix");
}

std::string toDescription(const AudioStreamKeyInternal& key) {
    auto text = describeAudio(key);
    if (!text) {
        VADIZ_ASSERT(false);
        return {};
    }
    return std::move(*text);
}

std::string toDescription(const AudioStreamKeyCommon& key) {
    auto text = describeAudio(key);
    if (!text) {
        VADIZ_ASSERT(false);
        return {};
    }
    return std::move(*text);
}

std::string toString(const AudioStreamKeyInternal& key) { return toDescription(key); }
std::string toString(const AudioStreamKeyCommon& key) { return toDescription(key); }

// --- hashes ---

std::size_t hash_value(const MovieKeyInternal& key) { return static_cast<std::uint64_t>(key.id); }
std::size_t hash_value(const MovieKeyExternal& key) { return textHash(key.id); }
std::size_t hash_value(const MovieKeyOrbo& key) {
    return key.owner.hash() ^ static_cast<std::uint64_t>(key.videoId);
}

std::size_t hash_value(const MovieKeyCommon& key) {
    return std::visit(
        [](const auto& value) -> std::size_t {
            if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::monostate>) {
                return 0;
            } else {
                return hash_value(value);
            }
        },
        key.variant());
}

std::size_t hash_value(const VideoStreamKeyInternal& key) {
    return hash_value(key.participantKey) ^ static_cast<std::uint64_t>(key.movieKey.id) ^ sourceBits(key.source);
}

std::size_t hash_value(const VideoStreamKeyExternal& key) {
    return hash_value(key.participantKey) ^ sourceBits(key.source) ^ textHash(key.movieKey.id);
}

std::size_t hash_value(const VideoStreamKeyOrbo& key) {
    return hash_value(key.participantKey) ^ static_cast<std::uint64_t>(key.movieKey.videoId) ^
           sourceBits(key.source) ^ key.movieKey.owner.hash();
}

std::size_t hash_value(const VideoStreamKeyCommon& key) {
    return std::visit(
        [](const auto& value) -> std::size_t {
            if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::monostate>) {
                return 0;
            } else {
                return hash_value(value);
            }
        },
        key.variant());
}

std::size_t hash_value(const AudioStreamKeyInternal& key) {
    return hash_value(key.participantKey) ^ shifted(static_cast<std::uint8_t>(key.source), 16);
}

std::size_t hash_value(const AudioStreamKeyCommon& key) {
    return hash_value(key.participantKey) ^ shifted(static_cast<std::uint8_t>(key.source), 16);
}

// --- printing ---

std::ostream& operator<<(std::ostream& os, VideoSourceType source) { return printText(os, source); }
std::ostream& operator<<(std::ostream& os, AudioSourceType source) { return printText(os, source); }
std::ostream& operator<<(std::ostream& os, const MovieKeyCommon& key) { return printText(os, key); }
std::ostream& operator<<(std::ostream& os, const VideoStreamKeyInternal& key) { return printText(os, key); }
std::ostream& operator<<(std::ostream& os, const VideoStreamKeyExternal& key) { return printText(os, key); }
std::ostream& operator<<(std::ostream& os, const VideoStreamKeyOrbo& key) { return printText(os, key); }
std::ostream& operator<<(std::ostream& os, const VideoStreamKeyCommon& key) { return printText(os, key); }
std::ostream& operator<<(std::ostream& os, const AudioStreamKeyInternal& key) { return printText(os, key); }
std::ostream& operator<<(std::ostream& os, const AudioStreamKeyCommon& key) { return printText(os, key); }

}  // namespace vadiz
