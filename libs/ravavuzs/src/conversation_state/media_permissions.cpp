// Conversation options, mute states, feature sets and the rule that decides
// whether a participant may switch a medium on.

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <type_traits>

#include <spdlog/spdlog.h>

#include "vadiz/common/assert.h"
#include "vadiz/conversation_state.h"

namespace vadiz {
namespace {

constexpr const char* kUnknownMediaType = "UNKNOWN enum value must not be used as an argument to any client function";

using signaling::ConversationMuteState;
using signaling::MediaType;
using signaling::ParticipantRole;

template <class List, class Value>
bool holds(const List& list, const Value& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// The index of a medium among the five per-media entries, none for UNKNOWN
// (each accessor reports that itself, so the report names the accessor).
std::optional<std::size_t> mediaSlot(MediaType type) {
    switch (type) {
        case MediaType::AUDIO:
            return 0;
        case MediaType::VIDEO:
            return 1;
        case MediaType::SCREEN_SHARING:
            return 2;
        case MediaType::MOVIE_SHARING:
            return 3;
        case MediaType::AUDIO_SHARING:
            return 4;
        case MediaType::UNKNOWN:
            return std::nullopt;
    }
    VADIZ_UNREACHABLE();
}

// The per-media members of a record, in MediaType order.
template <class Object, class Value>
using MediaMembers = std::array<Value Object::*, 5>;

constexpr MediaMembers<ConversationState::MediaFlags, bool> kSwitches{
    &ConversationState::MediaFlags::microphone, &ConversationState::MediaFlags::camera,
    &ConversationState::MediaFlags::screencast, &ConversationState::MediaFlags::movieSharing,
    &ConversationState::MediaFlags::audioSharing};
constexpr MediaMembers<vadiz::MediaFlags, bool> kPublicFlags{&vadiz::MediaFlags::audio, &vadiz::MediaFlags::video,
                                                             &vadiz::MediaFlags::screenSharing,
                                                             &vadiz::MediaFlags::movieSharing,
                                                             &vadiz::MediaFlags::audioSharing};
constexpr MediaMembers<signaling::MuteStates, std::optional<ConversationMuteState>> kMuteEntries{
    &signaling::MuteStates::AUDIO, &signaling::MuteStates::VIDEO, &signaling::MuteStates::SCREEN_SHARING,
    &signaling::MuteStates::MOVIE_SHARING, &signaling::MuteStates::AUDIO_SHARING};

// The member of `object` for `type`, or null for UNKNOWN.
template <class Object, class Members>
auto* memberFor(Object& object, const Members& members, MediaType type) {
    using Pointer = decltype(&(object.*members[0]));
    const auto slot = mediaSlot(type);
    return slot ? &(object.*members[*slot]) : Pointer{};
}

// What an UNKNOWN medium yields: a flag nobody reads, cleared on every use and
// per thread, so models on different queues never share a write.
bool& scratchFlag() {
    thread_local bool scratch = false;
    scratch = false;
    return scratch;
}

// Where the one-time permissions and the own mute states of a participant
// live: the override of the room it is inside, when there is one.
template <class Record>
auto* roomOverrideOf(Record& record) {
    auto it = record.inRoom && record.roomId != kMainRoomId ? record.roomOverrides.find(record.roomId)
                                                             : record.roomOverrides.end();
    return it != record.roomOverrides.end() ? &it->second : nullptr;
}

enum class LogLevel { INFO, WARN };

template <class... Args>
void logDecision(bool log, LogLevel level, fmt::format_string<Args...> format, Args&&... args) {
    if (!log) {
        return;
    }
    if (level == LogLevel::WARN) {
        spdlog::warn(format, std::forward<Args>(args)...);
    } else {
        spdlog::info(format, std::forward<Args>(args)...);
    }
}

// The decision procedure; with a mutable record (`take`) a one-time
// permission that decides is used up.
template <class Record>
bool decideMedia(Record& record, const signaling::MuteStates& scope, const ConversationState::FeaturesPerRole& table,
                 MediaType media, bool checkOneTime, bool checkRole, bool allowSoftMute, bool log) {
    constexpr bool take = !std::is_const_v<Record>;
    auto& participant = record.participant;
    const auto name = [media] { return toDescription(media); };

    const auto governing = media == MediaType::MOVIE_SHARING ? signaling::Feature::MOVIE_SHARE
                                                              : signaling::Feature::UNKNOWN;
    if (const auto entry = table.find(governing); entry != table.end()) {
        const bool permitted =
            participant.roles && std::any_of(entry->second.begin(), entry->second.end(), [&](ParticipantRole role) {
                return holds(*participant.roles, role);
            });
        if (!permitted) {
            logDecision(log, LogLevel::INFO, "Enabling {} is disallowed due to feature per role restriction", name());
            return false;
        }
    }

    auto* roomOverride = roomOverrideOf(record);
    if (checkOneTime) {
        auto& options = roomOverride ? roomOverride->unmuteOptions : participant.unmuteOptions;
        if (options) {
            const auto found = std::find(options->begin(), options->end(), media);
            if (found != options->end()) {
                logDecision(log, LogLevel::INFO, "Enabling {} is allowed due to one-time unmute permission", name());
                if constexpr (take) {
                    options->erase(found);
                }
                return true;
            }
        }
    }

    if (participant.restricted.value_or(false)) {
        return true;
    }

    if (checkRole && participant.roles &&
        (holds(*participant.roles, ParticipantRole::CREATOR) || holds(*participant.roles, ParticipantRole::ADMIN))) {
        logDecision(log, LogLevel::INFO, "Enabling {} is allowed due to participant role", name());
        return true;
    }

    const auto& ownStates = roomOverride ? roomOverride->muteStates : participant.muteStates;
    if (ownStates) {
        const auto& own = ConversationState::getMuteState(*ownStates, media);
        if (own) {
            if (allowSoftMute && *own != ConversationMuteState::MUTE_PERMANENT) {
                logDecision(log, LogLevel::INFO, "Enabling {} is allowed due to participant mute state", name());
                return true;
            }
            logDecision(log, LogLevel::INFO, "Enabling {} is NOT allowed due to participant mute state", name());
            return false;
        }
    }

    const auto& shared = ConversationState::getMuteState(scope, media);
    if (!shared || (allowSoftMute && *shared != ConversationMuteState::MUTE_PERMANENT)) {
        logDecision(log, LogLevel::INFO, "Enabling {} is allowed due to conversation mute state", name());
        return true;
    }
    logDecision(log, take ? LogLevel::WARN : LogLevel::INFO, "Enabling {} is NOT allowed due to conversation mute state",
                name());
    return false;
}

// The field of a feature event (FeatureSetChanged, FeatureRolesChanged) that
// stands for `feature`; none for a feature this client does not know.
template <class Event>
auto* featureField(Event& event, signaling::Feature feature) {
    using Field = decltype(&event.asr);
    switch (feature) {
        case signaling::Feature::ADD_PARTICIPANT:
            return &event.addParticipant;
        case signaling::Feature::RECORD:
            return &event.record;
        case signaling::Feature::MOVIE_SHARE:
            return &event.movieShare;
        case signaling::Feature::ASR:
            return &event.asr;
        default:
            return Field{};
    }
}

ParticipantRoles rolesOf(const std::vector<ParticipantRole>& roles) {
    ParticipantRoles result;
    result.admin = holds(roles, ParticipantRole::ADMIN);
    result.creator = holds(roles, ParticipantRole::CREATOR);
    return result;
}

}  // namespace

std::string_view toDescription(signaling::MediaType type) { return ConversationState::mediaName(type); }

bool& ConversationState::getMediaFlag(MediaFlags& flags, signaling::MediaType type) {
    if (auto* flag = memberFor(flags, kSwitches, type)) {
        return *flag;
    }
    VADIZ_ASSERT_MSG(false, kUnknownMediaType);
    return scratchFlag();
}

bool& ConversationState::getMediaFlag(vadiz::MediaFlags& flags, signaling::MediaType type) {
    if (auto* flag = memberFor(flags, kPublicFlags, type)) {
        return *flag;
    }
    VADIZ_ASSERT_MSG(false, kUnknownMediaType);
    return scratchFlag();
}

bool ConversationState::getMediaFlag(const vadiz::MediaFlags& flags, signaling::MediaType type) {
    if (const auto* flag = memberFor(flags, kPublicFlags, type)) {
        return *flag;
    }
    VADIZ_ASSERT_MSG(false, kUnknownMediaType);
    return false;
}

const std::optional<signaling::ConversationMuteState>& ConversationState::getMuteState(
    const signaling::MuteStates& states, signaling::MediaType type) {
    if (const auto* entry = memberFor(states, kMuteEntries, type)) {
        return *entry;
    }
    VADIZ_ASSERT_MSG(false, kUnknownMediaType);
    static const std::optional<signaling::ConversationMuteState> none;
    return none;
}

std::optional<signaling::ConversationMuteState>& ConversationState::getMuteState(signaling::MuteStates& states,
                                                                                signaling::MediaType type) {
    if (auto* entry = memberFor(states, kMuteEntries, type)) {
        return *entry;
    }
    VADIZ_ASSERT_MSG(false, kUnknownMediaType);
    thread_local std::optional<signaling::ConversationMuteState> scratch;
    scratch.reset();
    return scratch;
}

std::shared_ptr<events::ConversationOptionsUpdated> ConversationState::makeConversationOptionsEvent() const {
    using signaling::ConversationOption;
    const auto has = [this](ConversationOption option) { return m_conversationOptions.count(option) != 0; };
    auto event = std::make_shared<events::ConversationOptionsUpdated>();
    event->requireAuthToJoin = has(ConversationOption::REQUIRE_AUTH_TO_JOIN);
    // The waiting hall wins over audience mode.
    event->joinMode = has(ConversationOption::WAITING_HALL) ? 2 : has(ConversationOption::AUDIENCE_MODE) ? 1 : 0;
    event->feedbackEnabled = has(ConversationOption::FEEDBACK);
    event->recurring = has(ConversationOption::RECURRING);
    event->asrEnabled = has(ConversationOption::ASR);
    return event;
}

void ConversationState::setConversationMuteStates(const signaling::MuteStates& states, bool force) {
    if (!force && states == m_conversationMuteStates) {
        return;
    }
    m_conversationMuteStates = states;
    emitConversationMuteStatesUpdated(m_conversationMuteStates, std::nullopt);
}

void ConversationState::emitConversationMuteStatesUpdated(const signaling::MuteStates& states,
                                                          std::optional<RoomId> roomId) {
    auto event = std::make_shared<events::ConversationMuteStatesUpdated>();
    event->muteStates = toPublicMuteStates(states);
    event->roomId = roomId;
    m_eventDispatcher.dispatch(std::move(event));
}

void ConversationState::setFeatureSet(std::vector<signaling::Feature> features) {
    if (features == m_featureSet) {
        return;
    }
    m_featureSet = std::move(features);
    m_eventDispatcher.dispatch(makeFeatureSetEvent());
}

std::shared_ptr<events::FeatureSetChanged> ConversationState::makeFeatureSetEvent() const {
    auto event = std::make_shared<events::FeatureSetChanged>();
    event->conversationId = m_conversationId;
    for (const auto feature : m_featureSet) {
        if (auto* field = featureField(*event, feature)) {
            *field = true;
        } else {
            spdlog::warn("On feature-set-changed: unknown feature");
        }
    }
    return event;
}

void ConversationState::setFeaturesPerRole(const FeaturesPerRole& table, bool force) {
    FeaturesPerRole stored;
    for (const auto& [feature, roles] : table) {
        auto& list = stored[feature];
        for (const auto role : roles) {
            // A role this client cannot read is taken as the stricter one.
            list.push_back(role == ParticipantRole::UNKNOWN ? ParticipantRole::ADMIN : role);
        }
    }
    if (!force && stored == m_featuresPerRole) {
        return;
    }
    m_featuresPerRole.swap(stored);
    m_eventDispatcher.dispatch(makeFeatureRolesEvent());
}

std::shared_ptr<events::FeatureRolesChanged> ConversationState::makeFeatureRolesEvent() const {
    auto event = std::make_shared<events::FeatureRolesChanged>();
    for (const auto& [feature, roles] : m_featuresPerRole) {
        if (auto* field = featureField(*event, feature)) {
            *field = rolesOf(roles);
        } else {
            spdlog::warn("On features-per-role-changed permissions change: unknown feature");
        }
    }
    return event;
}

void ConversationState::update(const signaling::FeatureSetChanged& message) {
    setFeatureSet(message.features.value_or(std::vector<signaling::Feature>{}));
}

void ConversationState::update(const signaling::FeaturesPerRoleChanged& message) {
    setFeaturesPerRole(message.featuresPerRole.value_or(FeaturesPerRole{}), false);
}

bool ConversationState::isMediaAllowed(const ParticipantRecord& record, const signaling::MuteStates& scope,
                                       const FeaturesPerRole& table, signaling::MediaType media, bool checkOneTime,
                                       bool checkRole, bool allowSoftMute, bool log) {
    return decideMedia(record, scope, table, media, checkOneTime, checkRole, allowSoftMute, log);
}

bool ConversationState::takeMediaPermission(ParticipantRecord& record, const signaling::MuteStates& scope,
                                            const FeaturesPerRole& table, signaling::MediaType media,
                                            bool checkOneTime, bool checkRole, bool allowSoftMute, bool log) {
    return decideMedia(record, scope, table, media, checkOneTime, checkRole, allowSoftMute, log);
}

bool ConversationState::canParticipantEnableMedia(const ParticipantRecord& record, signaling::MediaType type) const {
    const auto& scope = muteStatesFor(record.inRoom ? record.roomId : kMainRoomId);
    return isMediaAllowed(record, scope, m_featuresPerRole, type, true, true, true, false);
}

bool ConversationState::trySelfMediaEnable(signaling::MediaType type) {
    const auto self = m_participants.find(m_selfKey);
    if (self == m_participants.end()) {
        // Nothing to decide for before the call has a local participant.
        spdlog::error("Enabling {} is NOT allowed: no local participant", toDescription(type));
        return false;
    }
    auto& record = self->second;
    const auto& scope = muteStatesFor(record.inRoom ? record.roomId : kMainRoomId);
    return takeMediaPermission(record, scope, m_featuresPerRole, type, true, true, true, true);
}

bool ConversationState::canEnableMicrophone() { return trySelfMediaEnable(MediaType::AUDIO); }

bool ConversationState::canEnableCamera() { return trySelfMediaEnable(MediaType::VIDEO); }

bool ConversationState::canEnableScreencast() { return trySelfMediaEnable(MediaType::SCREEN_SHARING); }

bool ConversationState::canEnableAudioSharing() { return trySelfMediaEnable(MediaType::AUDIO_SHARING); }

bool ConversationState::canEnableVideo(bool screencast) {
    return trySelfMediaEnable(screencast ? MediaType::SCREEN_SHARING : MediaType::VIDEO);
}

std::optional<ParticipantRoles> ConversationState::getParticipantRoles(const ParticipantKeyInternal& key) const {
    const auto it = m_participants.find(key);
    if (it == m_participants.end()) {
        spdlog::error("Requested invalid participant key");
        return std::nullopt;
    }
    return getRoleFlags(it->second);
}

const signaling::MuteStates& ConversationState::muteStatesFor(RoomId roomId) const {
    if (roomId != kMainRoomId) {
        const auto room = m_rooms.find(roomId);
        if (room != m_rooms.end()) {
            return room->second.muteStates;
        }
    }
    return m_conversationMuteStates;
}

signaling::MuteStates& ConversationState::muteStatesFor(RoomId roomId) {
    return const_cast<signaling::MuteStates&>(std::as_const(*this).muteStatesFor(roomId));
}

}  // namespace vadiz
