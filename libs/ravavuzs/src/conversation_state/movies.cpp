// Shared movies and live streams: the share notifications, the share infos
// found in participant records, the playback updates of the media server's
// binary messages and the removal of movies. Runs on the internal task queue
// under the SDK state's exclusive lock.

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include <spdlog/spdlog.h>

#include "vadiz/conversation_state.h"
#include "vadiz/transport/messages.h"

namespace vadiz {
namespace {

std::optional<VideoSourceType> movieKind(signaling::MovieSource source) {
    switch (source) {
        case signaling::MovieSource::MOVIE:
            return VideoSourceType::MOVIE;
        case signaling::MovieSource::STREAM:
            return VideoSourceType::STREAM;
        case signaling::MovieSource::UNKNOWN:
            break;
    }
    return std::nullopt;
}

MovieRecord makeMovieRecord(ConversationState* conversation, signaling::MovieShareInfo info,
                            std::optional<RoomId> roomId) {
    MovieRecord record;
    record.conversation = conversation;
    record.movieId = info.movieId;
    record.externalMovieId = std::move(info.externalMovieId);
    record.initiatorId = std::move(info.initiatorId);
    record.title = std::move(info.title);
    record.source = info.source;
    record.duration = info.duration;
    record.thumbnails = std::move(info.thumbnails);
    record.roomId = roomId;
    return record;
}

std::shared_ptr<events::MovieInfoUpdated> makeMovieInfoEvent(const MovieRecord& record) {
    auto event = std::make_shared<events::MovieInfoUpdated>();
    event->streamKey = record.streamKey;
    event->info.title = record.title;
    if (record.thumbnails) {
        std::vector<MovieInfo::Thumbnail> thumbnails;
        thumbnails.reserve(record.thumbnails->size());
        for (const auto& thumbnail : *record.thumbnails) {
            thumbnails.push_back({thumbnail.url, thumbnail.width, thumbnail.height});
        }
        event->info.thumbnails = std::move(thumbnails);
    }
    event->info.source = static_cast<std::uint8_t>(record.source);
    event->info.duration = record.duration;
    event->roomId = record.roomId;
    return event;
}

std::shared_ptr<events::MovieStateUpdated> makeMovieStateEvent(const MovieRecord& record) {
    auto event = std::make_shared<events::MovieStateUpdated>();
    event->streamKey = record.streamKey;
    event->state.gain = record.gain.value_or(1.0);
    event->state.offset = record.offset.value_or(0);
    event->state.pause = record.pause.value_or(false);
    event->state.mute = record.mute.value_or(false);
    event->roomId = record.roomId;
    return event;
}

std::string movieText(std::int64_t movieId) { return toDescription(MovieKeyInternal{movieId}); }

// The sharing participant a share notification names and the kind of its
// share; none after the line that says why.
std::optional<std::pair<ParticipantRecord*, VideoSourceType>> findShare(ConversationState& model,
                                                                        std::string_view initiatorId,
                                                                        signaling::MovieSource source,
                                                                        std::string_view description) {
    const auto participant = model.findParticipant(initiatorId, description);
    if (participant == model.getParticipantMap().end()) {
        return std::nullopt;
    }
    const auto kind = movieKind(source);
    if (!kind) {
        spdlog::error("Received {} with unknown MovieShareSource", description);
        return std::nullopt;
    }
    return std::pair{&participant->second, *kind};
}

}  // namespace

void ConversationState::update(const signaling::MovieShareStarted& message) {
    const std::string description = fmt::format("'{}' notification", signaling::MovieShareStarted::kWireName);
    const auto& info = message.movieShareInfo;
    const auto share = findShare(*this, info.initiatorId, info.source, description);
    if (!share) {
        return;
    }
    const auto [record, kind] = *share;
    const ParticipantKeyInternal owner = participantKeyOf(record->participant);
    addMovie(VideoStreamKeyInternal(kind, owner, MovieKeyInternal{info.movieId}), info.externalMovieId, info,
             message.roomId);

    auto& infos = record->participant.movieShareInfos;
    if (!infos) {
        infos.emplace();
    }
    for (const auto& existing : *infos) {
        if (existing.source == info.source && existing.movieId == info.movieId) {
            spdlog::error("Received {} for an already existing {}", description, movieText(info.movieId));
            return;
        }
    }
    infos->push_back(info);
    m_eventDispatcher.dispatch(makeParticipantUpdatedEvent(*record));
}

void ConversationState::update(const signaling::MovieShareStopped& message) {
    const std::string description = fmt::format("'{}' notification", signaling::MovieShareStopped::kWireName);
    const auto share = findShare(*this, message.initiatorId, message.source, description);
    if (!share) {
        return;
    }
    const auto [record, kind] = *share;
    auto& infos = record->participant.movieShareInfos;
    bool removed = false;
    if (infos) {
        const auto found = std::find_if(infos->begin(), infos->end(), [&](const signaling::MovieShareInfo& info) {
            return info.source == message.source && info.movieId == message.movieId;
        });
        if (found != infos->end()) {
            infos->erase(found);
            removed = true;
        }
    }
    if (removed) {
        m_eventDispatcher.dispatch(makeParticipantUpdatedEvent(*record));
    } else {
        spdlog::error("Received {} for non-existing {}", description, movieText(message.movieId));
    }
    removeMovie(VideoStreamKeyInternal(kind, participantKeyOf(record->participant), MovieKeyInternal{message.movieId}));
}

void ConversationState::update(const transport::MovieUpdateNotification& message) {
    const std::string description = fmt::format("type {} binary message", message.type);
    for (const auto& update : message.movies) {
        MovieRecord* record = findMovieByCompactedId(update.compactId, description);
        if (!record) {
            continue;
        }
        if (update.gain) record->gain = update.gain;
        if (update.pause) record->pause = update.pause;
        if (update.offset) record->offset = update.offset;
        if (update.mute) record->mute = update.mute;
        m_eventDispatcher.dispatch(makeMovieStateEvent(*record));
    }
}

void ConversationState::applyMovieShareInfo(signaling::MovieShareInfo info, std::optional<RoomId> roomId) {
    const auto owner = parseParticipantKeyInternal(info.initiatorId);
    if (!owner) {
        spdlog::error("Received MovieShareInfo with invalid CompositeEntityId: '{}'", info.initiatorId);
        return;
    }
    const auto kind = movieKind(info.source);
    if (!kind) {
        spdlog::error("Received MovieShareInfo with unknown MovieShareSource");
        return;
    }
    const VideoStreamKeyInternal key(*kind, *owner, MovieKeyInternal{info.movieId});
    const std::optional<std::string> externalMovieId = info.externalMovieId;
    auto entry = insertOrAssignMovie(key, externalMovieId, makeMovieRecord(this, std::move(info), roomId)).first;
    entry->second.streamKey = toCommonVideoStreamKey(key);
    m_eventDispatcher.dispatch(makeMovieInfoEvent(entry->second));
}

void ConversationState::addMovie(const VideoStreamKeyInternal& key, const std::optional<std::string>& externalMovieId,
                                 signaling::MovieShareInfo info, std::optional<RoomId> roomId) {
    const auto existing = m_movies.find(key);
    if (existing != m_movies.end() && !existing->second.isPlaceholder()) {
        spdlog::error("Trying to add an already existing {}", toString(key));
        return;
    }
    // A placeholder is overwritten whole, its playback state included.
    auto entry = insertOrAssignMovie(key, externalMovieId, makeMovieRecord(this, std::move(info), roomId)).first;
    entry->second.streamKey = toCommonVideoStreamKey(key);
    m_eventDispatcher.dispatch(makeMovieInfoEvent(entry->second));
}

std::pair<ConversationState::MovieMap::iterator, bool> ConversationState::insertOrAssignMovie(
    const VideoStreamKeyInternal& key, const std::optional<std::string>& externalMovieId, MovieRecord record) {
    if (externalMovieId) {
        m_movieKeysByOwnerVideoId.try_emplace(toOrboMovieKey(MovieKeyExternal{*externalMovieId}), key.movieKey);
        m_movieKeysByExternalId.try_emplace(*externalMovieId, key.movieKey);
    }
    return m_movies.insert_or_assign(key, std::move(record));
}

void ConversationState::removeMovie(const VideoStreamKeyInternal& key) {
    const auto entry = m_movies.find(key);
    if (entry == m_movies.end()) {
        spdlog::error("Trying to remove a non-existing {}", toString(key));
        return;
    }
    eraseMovie(entry);
}

ConversationState::MovieMap::iterator ConversationState::eraseMovie(MovieMap::iterator entry) {
    auto event = std::make_shared<events::MovieStopped>();
    event->streamKey = entry->second.streamKey;
    event->roomId = entry->second.roomId;
    if (const auto& externalMovieId = entry->second.externalMovieId) {
        m_movieKeysByOwnerVideoId.erase(toOrboMovieKey(MovieKeyExternal{*externalMovieId}));
        m_movieKeysByExternalId.erase(*externalMovieId);
    }
    const auto next = m_movies.erase(entry);
    m_eventDispatcher.dispatch(std::move(event));
    return next;
}

ConversationState::MovieMap::iterator ConversationState::findOrStashMovie(const VideoStreamKeyInternal& key,
                                                                          std::string_view description) {
    auto entry = m_movies.find(key);
    if (entry != m_movies.end()) {
        return entry;
    }
    // Playback state may overtake the share notification; keep it until the
    // share info arrives.
    spdlog::warn("Received {} for non-existing {}; stashing data", description, toString(key));
    MovieRecord placeholder;
    placeholder.conversation = this;
    entry = m_movies.emplace(key, std::move(placeholder)).first;
    entry->second.streamKey = toCommonVideoStreamKey(key);
    return entry;
}

MovieRecord* ConversationState::findMovieByCompactedId(std::int32_t compactedId, std::string_view description) {
    const auto mapped = m_compactedIds.find(compactedId);
    if (mapped == m_compactedIds.end()) {
        spdlog::error("Received {} with non-existing compacted ID: {}", description, compactedId);
        return nullptr;
    }
    return &findOrStashMovie(mapped->second, description)->second;
}

std::vector<VideoStreamKeyInternal> ConversationState::getMovieKeys(const ParticipantRecord& record) const {
    std::vector<VideoStreamKeyInternal> keys;
    const auto& infos = record.participant.movieShareInfos;
    if (!infos) {
        return keys;
    }
    const ParticipantKeyInternal owner = participantKeyOf(record.participant);
    for (const auto& info : *infos) {
        if (const auto kind = movieKind(info.source)) {
            keys.emplace_back(*kind, owner, MovieKeyInternal{info.movieId});
        }
    }
    return keys;
}

bool ConversationState::canEnableMovieSharing() { return trySelfMediaEnable(signaling::MediaType::MOVIE_SHARING); }

}  // namespace vadiz
