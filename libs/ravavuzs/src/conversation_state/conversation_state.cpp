#include "vadiz/conversation_state.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include <spdlog/spdlog.h>

#include "vadiz/common/assert.h"
#include "vadiz/metrics/metrics_manager.h"

namespace vadiz {
namespace {

std::int64_t wallClockMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Metric codes this part of the model reports.
constexpr std::int32_t kMetricSeveralParticipants = 5;
constexpr std::int32_t kMetricScreencastStarted = 7;

bool isScreenSharing(const ParticipantRecord& record) {
    return isOn(record.participant.mediaSettings.isScreenSharingEnabled);
}

// Index of a media type among the five per-media flags; -1 for UNKNOWN and
// values outside the table.
int mediaIndex(signaling::MediaType type) {
    const auto value = static_cast<int>(type);
    return value >= 1 && value <= 5 ? value - 1 : -1;
}

}  // namespace

ParticipantKeyInternal participantKeyOf(const signaling::Participant& participant) {
    ParticipantKeyInternal key;
    key.id = participant.id.value_or(0);
    key.type = static_cast<ParticipantType>(participant.idType.value_or(signaling::ParticipantType::USER));
    key.deviceIdx = participant.deviceIdx.value_or(0);
    return key;
}

ConversationState::ConversationState(Owner& owner, EventDispatcher& eventDispatcher,
                                     metrics::Manager& metricsManager)
    : m_owner(owner),
      m_eventDispatcher(eventDispatcher),
      m_metricsManager(metricsManager),
      m_statsAccumulator(std::make_unique<StatsAccumulator>(StatsAccumulator{wallClockMs()})) {}

ConversationState::~ConversationState() = default;

void ConversationState::initSelf(std::string conversationId, const ParticipantKeyInternal& selfKey,
                                 std::int64_t peerId, std::optional<signaling::ExternalId> externalId,
                                 bool microphone, bool camera, bool screencast, bool fastScreencast, bool animoji) {
    m_conversationId = std::move(conversationId);
    m_selfKey = selfKey;

    m_mediaFlags = MediaFlags{};
    m_mediaFlags.microphone = microphone;
    m_mediaFlags.camera = camera;
    m_mediaFlags.screencast = screencast;
    m_mediaFlags.animoji = animoji;
    m_mediaFlags.fastScreencast = fastScreencast;
    m_handState.reset();
    m_drawAttentionState.reset();

    m_appliedMediaFlags = AppliedMediaFlags{microphone, camera, screencast, fastScreencast};

    ParticipantRecord record;
    record.conversation = this;
    record.participant = makeDefaultParticipant(selfKey);
    auto& participant = record.participant;
    participant.externalId = externalId;
    participant.peerId = signaling::PeerId{peerId, std::nullopt};
    auto& media = participant.mediaSettings;
    media.isAudioEnabled = microphone;
    media.isVideoEnabled = camera;
    media.isScreenSharingEnabled = screencast;
    media.isFastScreenSharingEnabled = fastScreencast;
    media.isAudioSharingEnabled = m_mediaFlags.audioSharing;
    media.isAnimojiEnabled = animoji;

    insertOrUpdate(selfKey, std::move(externalId), std::move(record));

    spdlog::info("Initial multimedia state: microphone={}, camera={}, screencast={}, fast screencast={}, animoji={}",
                 microphone, camera, screencast, fastScreencast, animoji);
}

signaling::Participant ConversationState::makeDefaultParticipant(const ParticipantKeyInternal& key) {
    signaling::Participant participant;
    participant.id = key.id;
    participant.idType = static_cast<signaling::ParticipantType>(key.type);
    if (key.deviceIdx != 0) {
        participant.deviceIdx = key.deviceIdx;
    }
    // The wire record leaves every setting out; a record the model makes up
    // itself states these, so commands built from it carry them.
    auto& media = participant.mediaSettings;
    media.isAudioEnabled = false;
    media.isVideoEnabled = false;
    media.isScreenSharingEnabled = false;
    media.isFastScreenSharingEnabled = false;
    media.audioBitrateBps = 0;
    media.videoBitrateBps = 0;
    return participant;
}

const ParticipantRecord& ConversationState::getSelfData() const {
    VADIZ_ASSERT(m_selfKey);
    return m_participants.at(m_selfKey);
}

ParticipantRecord& ConversationState::getSelfData() {
    VADIZ_ASSERT(m_selfKey);
    return m_participants.at(m_selfKey);
}

ParticipantKeyInternal ConversationState::toInternalKey(const ParticipantKeyCommon& key) const {
    if (const auto* internal = key.getInternal()) {
        return *internal;
    }
    if (const auto* external = key.getExternal()) {
        const auto it = m_externalKeys.find(*external);
        return it != m_externalKeys.end() ? it->second : ParticipantKeyInternal{};
    }
    if (const auto* orbo = key.getOrbo()) {
        const auto it = m_orboKeys.find(*orbo);
        return it != m_orboKeys.end() ? it->second : ParticipantKeyInternal{};
    }
    VADIZ_ASSERT(false);
    return {};
}

std::int64_t ConversationState::toInternalKey(const MovieKeyCommon& key) const {
    if (key.isInternal()) {
        return key.internal().id;
    }
    if (key.isExternal()) {
        const auto it = m_movieKeysByExternalId.find(key.external().id);
        return it != m_movieKeysByExternalId.end() ? it->second.id : 0;
    }
    if (key.isOrbo()) {
        const auto it = m_movieKeysByOwnerVideoId.find(key.orbo());
        return it != m_movieKeysByOwnerVideoId.end() ? it->second.id : 0;
    }
    VADIZ_ASSERT(false);
    return 0;
}

RoomId ConversationState::getCurrentRoomId(const ParticipantKeyInternal& key) const {
    const auto it = m_participants.find(key);
    const ParticipantRecord& record = it != m_participants.end() ? it->second : getSelfData();
    return record.inRoom ? record.roomId : kMainRoomId;
}

std::unique_ptr<StatsAccumulator> ConversationState::takeStatsAccumulator() { return std::move(m_statsAccumulator); }

void ConversationState::putStatsAccumulator(std::unique_ptr<StatsAccumulator> accumulator) {
    m_statsAccumulator = std::move(accumulator);
}

// ---- participant records ----

std::pair<ConversationState::ParticipantMap::iterator, bool> ConversationState::insertOrUpdate(
    const ParticipantKeyInternal& key, std::optional<signaling::ExternalId> externalId, ParticipantRecord record) {
    if (externalId) {
        const ParticipantKeyExternal external{externalId->id, externalId->type, key.deviceIdx};
        const ParticipantKeyOrbo orbo = toOrboParticipantKey(external);
        // The first participant to announce an id keeps it until erased.
        if (orbo) {
            m_orboKeys.try_emplace(orbo, key);
        }
        m_externalKeys.try_emplace(external, key);
    }

    const auto found = m_participants.find(key);
    const bool wasSharing = found != m_participants.end() && isScreenSharing(found->second);
    if (found != m_participants.end()) {
        // Room membership is set by the room handlers and survives every
        // later description of the participant.
        record.roomId = found->second.roomId;
        record.inRoom = found->second.inRoom;
        record.roomOverrides = found->second.roomOverrides;
    }
    if (!wasSharing && isScreenSharing(record)) {
        m_metricsManager.reportEvent(kMetricScreencastStarted, static_cast<std::uint64_t>(hash_value(key)));
    }
    if (key == m_selfKey) {
        refreshSelfHandStates(record.participant.participantState);
    }

    std::pair<ParticipantMap::iterator, bool> result;
    if (found != m_participants.end()) {
        found->second = std::move(record);
        result = {found, false};
    } else {
        result = m_participants.emplace(key, std::move(record));
    }

    if (m_participants.size() >= 2 && !m_severalParticipantsReported) {
        m_severalParticipantsReported = true;
        m_metricsManager.reportEvent(kMetricSeveralParticipants, 0);
    }
    return result;
}

void ConversationState::storeChangedParticipant(signaling::Participant participant,
                                                std::unordered_set<ParticipantKeyInternal>* changedKeys) {
    const ParticipantKeyInternal key = participantKeyOf(participant);
    std::optional<signaling::ExternalId> externalId = participant.externalId;
    ParticipantRecord record;
    record.conversation = this;
    record.participant = std::move(participant);
    insertOrUpdate(key, std::move(externalId), std::move(record));
    if (changedKeys) {
        changedKeys->insert(key);
    }
}

ParticipantState ConversationState::toParticipantState(const ParticipantRecord& record) const {
    ParticipantState state;
    toParticipantState(record, state);
    return state;
}

void ConversationState::toParticipantState(const ParticipantRecord& record, ParticipantState& state) const {
    const std::uint8_t mode = m_owner.getParticipantKeyMode();
    const auto& participant = record.participant;
    const auto& media = participant.mediaSettings;

    state.key = toCommonKey(participant);
    if (participantKeyOf(participant) == m_selfKey) {
        state.audioEnabled = m_appliedMediaFlags.microphone;
        state.videoEnabled = m_appliedMediaFlags.camera;
        state.screenSharingEnabled = m_appliedMediaFlags.screencast;
    } else {
        state.audioEnabled = isOn(media.isAudioEnabled);
        state.videoEnabled = isOn(media.isVideoEnabled);
        state.screenSharingEnabled = isOn(media.isScreenSharingEnabled);
    }
    state.audioSharingEnabled = isOn(media.isAudioSharingEnabled);
    state.animojiEnabled = isOn(media.isAnimojiEnabled);

    if (participant.decorativeUserId && participant.decorativeExternalUserId) {
        state.decorativeKey = makeDecorativeKey(mode, participant);
    }

    state.movieKeys.clear();
    if (participant.movieShareInfos) {
        state.movieKeys.reserve(participant.movieShareInfos->size());
        for (const auto& info : *participant.movieShareInfos) {
            state.movieKeys.push_back({static_cast<std::uint8_t>(info.source),
                                       makeMovieKey(mode, info.movieId, info.externalMovieId)});
        }
        std::sort(state.movieKeys.begin(), state.movieKeys.end());
    }

    if (participant.participantState) {
        const auto& values = participant.participantState->state;
        const auto hand = values.find("hand");
        const auto drat = values.find("drat");
        state.handRaised = hand != values.end() && hand->second == "1";
        state.drawAttention = drat != values.end() && drat->second == "1";
    }

    state.talking = state.audioEnabled && record.speaking != 0;
    state.networkStatus = record.networkStatus;
    state.state = static_cast<std::uint8_t>(participant.state);
    if (participant.roles) {
        ParticipantRoles roles;
        for (const auto role : *participant.roles) {
            roles.admin = roles.admin || role == signaling::ParticipantRole::ADMIN;
            roles.creator = roles.creator || role == signaling::ParticipantRole::CREATOR;
        }
        state.roles = roles;
    } else {
        state.roles.reset();
    }

    state.networkGood = networkStatusOf(record.networkQuality) == ParticipantRecord::GOOD;
    state.restricted = participant.restricted.value_or(false);

    const auto fillUnmuteOptions = [&state](const std::vector<signaling::MediaType>& types) {
        state.unmuteOptions = {};
        for (const auto type : types) {
            VADIZ_ASSERT_MSG(type != signaling::MediaType::UNKNOWN,
                             "UNKNOWN enum value must not be used as an argument to any client function");
            const int index = mediaIndex(type);
            if (index >= 0) {
                state.unmuteOptions[static_cast<std::size_t>(index)] = true;
            }
        }
    };
    const auto override = record.inRoom && record.roomId != kMainRoomId ? record.roomOverrides.find(record.roomId)
                                                                        : record.roomOverrides.end();
    if (override != record.roomOverrides.end()) {
        if (override->second.muteStates) {
            state.muteStates = toPublicMuteStates(*override->second.muteStates);
        }
        if (override->second.unmuteOptions) {
            fillUnmuteOptions(*override->second.unmuteOptions);
        }
    } else {
        if (participant.muteStates) {
            state.muteStates = toPublicMuteStates(*participant.muteStates);
        }
        if (participant.unmuteOptions) {
            fillUnmuteOptions(*participant.unmuteOptions);
        }
    }

    for (int type = 1; type <= 5; ++type) {
        state.mediaAllowed[static_cast<std::size_t>(type - 1)] =
            canParticipantEnableMedia(record, static_cast<signaling::MediaType>(type));
    }
    state.roomId = record.roomId;
    state.inRoom = record.inRoom;
}

std::shared_ptr<events::ParticipantUpdated> ConversationState::makeParticipantUpdatedEvent(
    const ParticipantRecord& record) const {
    auto event = std::make_shared<events::ParticipantUpdated>();
    toParticipantState(record, event->state);
    return event;
}

void ConversationState::notifyParticipantsUpdated(const std::unordered_set<ParticipantKeyInternal>& changedKeys) {
    if (changedKeys.empty()) {
        return;
    }
    if (changedKeys.size() == 1) {
        const auto it = m_participants.find(*changedKeys.begin());
        if (it != m_participants.end()) {
            m_eventDispatcher.dispatch(makeParticipantUpdatedEvent(it->second));
        }
        return;
    }
    auto batch = std::make_shared<events::ParticipantUpdateBatch>();
    batch->reserve(changedKeys.size());
    for (const auto& key : changedKeys) {
        const auto it = m_participants.find(key);
        if (it != m_participants.end()) {
            batch->append(toParticipantState(it->second));
        }
    }
    if (!batch->empty()) {
        m_eventDispatcher.dispatch(std::move(batch));
    }
}

std::string_view ConversationState::mediaName(signaling::MediaType type) {
    switch (type) {
        case signaling::MediaType::AUDIO:
            return "microphone";
        case signaling::MediaType::VIDEO:
            return "camera";
        case signaling::MediaType::SCREEN_SHARING:
            return "screencast";
        case signaling::MediaType::MOVIE_SHARING:
            return "movies";
        case signaling::MediaType::AUDIO_SHARING:
            return "audiocast";
        case signaling::MediaType::UNKNOWN:
            VADIZ_ASSERT_MSG(false, "UNKNOWN enum value must not be used as an argument to any client function");
            break;
    }
    return "unknown media source";
}

MuteStates ConversationState::toPublicMuteStates(const signaling::MuteStates& states) {
    const auto convert = [](const std::optional<signaling::ConversationMuteState>& state) -> std::optional<MuteState> {
        if (!state) {
            return std::nullopt;
        }
        switch (*state) {
            case signaling::ConversationMuteState::MUTE:
                return MuteState::MUTE;
            case signaling::ConversationMuteState::MUTE_PERMANENT:
                return MuteState::MUTE_PERMANENT;
            case signaling::ConversationMuteState::UNKNOWN:
                break;
        }
        return MuteState::UNKNOWN;
    };
    return MuteStates{convert(states.AUDIO), convert(states.VIDEO), convert(states.SCREEN_SHARING),
                      convert(states.MOVIE_SHARING), convert(states.AUDIO_SHARING)};
}

}  // namespace vadiz
