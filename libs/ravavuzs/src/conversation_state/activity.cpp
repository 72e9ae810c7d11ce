// Live per-participant indicators: who speaks, whose media stalled, who the
// current speaker is, how good each participant's network is, and accepted
// calls; plus the table of compacted ids through which the media server's
// binary messages name streams. Runs on the internal task queue under the
// SDK state's lock (exclusive, shared for the speaker inputs).

#include <algorithm>
#include <cmath>
#include <string>

#include <spdlog/spdlog.h>

#include "vadiz/conversation_state.h"
#include "vadiz/transport/messages.h"

namespace vadiz {
namespace {

template <class Notification>
std::string notificationLogName() {
    return fmt::format("'{}' notification", Notification::kWireName);
}

template <class Message>
const std::string& binaryLogName() {
    static const transport::MessageDeserializer<Message> reader;
    return reader.getName();
}

// Direct samples count as equal within 0.001 on each figure, so the jitter of
// the measurements does not flood the application with updates.
bool sameNetworkQuality(const ParticipantRecord::NetworkQuality& lhs, const ParticipantRecord::NetworkQuality& rhs) {
    if (lhs.index() != rhs.index()) {
        return false;
    }
    if (const auto* score = std::get_if<std::int32_t>(&lhs)) {
        return *score == std::get<std::int32_t>(rhs);
    }
    const auto& a = std::get<ParticipantRecord::DirectSamples>(lhs);
    const auto& b = std::get<ParticipantRecord::DirectSamples>(rhs);
    const auto close = [](float x, float y) { return std::fabs(x - y) < 0.001F; };
    return close(a.localRtt, b.localRtt) && close(a.localLoss, b.localLoss) && close(a.remoteRtt, b.remoteRtt) &&
           close(a.remoteLoss, b.remoteLoss);
}

// The record of a lookup's entry; null for end().
template <class Map, class Iterator>
auto* recordAt(Map& map, Iterator entry) {
    return entry == map.end() ? nullptr : &entry->second;
}

ParticipantKeyInternal keyOf(std::int64_t id, signaling::ParticipantType type, std::optional<std::int8_t> device) {
    return ParticipantKeyInternal{id, static_cast<ParticipantType>(type), device.value_or(0)};
}

}  // namespace

// ---- resolving references ----

ParticipantRecord* ConversationState::findParticipantByCompactedId(std::int32_t compactedId,
                                                                   std::string_view logName) {
    const auto& self = *this;
    return const_cast<ParticipantRecord*>(self.findParticipantByCompactedId(compactedId, logName));
}

const ParticipantRecord* ConversationState::findParticipantByCompactedId(std::int32_t compactedId,
                                                                         std::string_view logName) const {
    const auto mapped = m_compactedIds.find(compactedId);
    if (mapped == m_compactedIds.end()) {
        spdlog::error("Received {} with non-existing compacted ID: {}", logName, compactedId);
        return nullptr;
    }
    return recordAt(m_participants, findParticipant(mapped->second.participantKey, logName));
}

// ---- record setters ----

bool ConversationState::setSpeaking(ParticipantRecord& record, std::uint8_t value) {
    if (record.speaking == value) {
        return false;
    }
    record.speaking = value;
    m_eventDispatcher.dispatch(makeParticipantUpdatedEvent(record));
    return true;
}

bool ConversationState::setNetworkStatus(ParticipantRecord& record, std::uint8_t value) {
    if (record.networkStatus == value) {
        return false;
    }
    record.networkStatus = value;
    m_eventDispatcher.dispatch(makeParticipantUpdatedEvent(record));
    return true;
}

bool ConversationState::setNetworkQuality(ParticipantRecord& record, const ParticipantRecord::NetworkQuality& value) {
    if (sameNetworkQuality(record.networkQuality, value)) {
        return false;
    }
    record.networkQuality = value;
    m_eventDispatcher.dispatch(makeParticipantUpdatedEvent(record));
    return true;
}

// ---- speaking and stalled sets ----

void ConversationState::applySpeakingSet(const std::vector<ParticipantKeyInternal>& speaking) {
    std::unordered_set<ParticipantKeyInternal> current;
    for (const auto& key : speaking) {
        const auto it = m_participants.find(key);
        if (it == m_participants.end() || key == m_selfKey) {
            continue;
        }
        setSpeaking(it->second, 1);
        current.insert(key);
    }
    for (const auto& key : m_speakingParticipants) {
        if (current.contains(key)) {
            continue;
        }
        const auto it = m_participants.find(key);
        if (it != m_participants.end()) {
            setSpeaking(it->second, 0);
        }
    }
    m_speakingParticipants = std::move(current);
}

void ConversationState::applyStalledSet(const std::vector<ParticipantKeyInternal>& stalled) {
    std::unordered_set<ParticipantKeyInternal> current;
    for (const auto& key : stalled) {
        const auto it = m_participants.find(key);
        if (it == m_participants.end() || key == m_selfKey) {
            continue;
        }
        setNetworkStatus(it->second, ParticipantRecord::STALLED);
        current.insert(key);
    }
    replaceStalledSet(std::move(current));
}

void ConversationState::replaceStalledSet(std::unordered_set<ParticipantKeyInternal> stalled) {
    for (const auto& key : m_stalledParticipants) {
        if (stalled.contains(key)) {
            continue;
        }
        const auto it = m_participants.find(key);
        if (it != m_participants.end()) {
            setNetworkStatus(it->second, networkStatusOf(it->second.networkQuality));
        }
    }
    m_stalledParticipants = std::move(stalled);
}

std::uint8_t ConversationState::networkStatusOf(const ParticipantRecord::NetworkQuality& quality) const {
    const auto* score = std::get_if<std::int32_t>(&quality);
    return !score || m_networkStatusThresholds.goodScore < *score ? ParticipantRecord::GOOD : ParticipantRecord::BAD;
}

namespace {

// Resolves the references of one activity input, in list order, to the
// participants the model knows.
template <class Resolve>
std::vector<ParticipantKeyInternal> resolveAll(const auto& references, Resolve resolve) {
    std::vector<ParticipantKeyInternal> keys;
    if (!references) {
        return keys;
    }
    keys.reserve(references->size());
    for (const auto& reference : *references) {
        if (const ParticipantRecord* record = resolve(reference)) {
            keys.push_back(participantKeyOf(record->participant));
        }
    }
    return keys;
}

}  // namespace

void ConversationState::update(const signaling::StalledActivity& message) {
    const std::string logName = notificationLogName<signaling::StalledActivity>();
    applyStalledSet(resolveAll(message.stalledParticipants, [&](const std::string& token) {
        return recordAt(m_participants, findParticipant(token, logName));
    }));
}

void ConversationState::update(const transport::StalledActivity& message) {
    const std::string& logName = binaryLogName<transport::StalledActivity>();
    applyStalledSet(resolveAll(message.stalledParticipants, [&](std::int32_t id) {
        return findParticipantByCompactedId(id, logName);
    }));
}

void ConversationState::update(const signaling::AudioActivity& message) {
    const std::string logName = notificationLogName<signaling::AudioActivity>();
    applySpeakingSet(resolveAll(message.activeParticipants, [&](const std::string& token) {
        return recordAt(m_participants, findParticipant(token, logName));
    }));
}

void ConversationState::update(const transport::AudioActivity& message) {
    const std::string& logName = binaryLogName<transport::AudioActivity>();
    applySpeakingSet(resolveAll(message.activeParticipants, [&](std::int32_t id) {
        return findParticipantByCompactedId(id, logName);
    }));
}

// ---- current speaker ----

void ConversationState::update(const signaling::SpeakerChanged& message) const {
    const ParticipantRecord* record = recordAt(
        m_participants, findParticipant(message.speaker, notificationLogName<signaling::SpeakerChanged>()));
    if (record) {
        m_eventDispatcher.dispatch(std::make_shared<events::SpeakerChanged>(toCommonKey(record->participant)));
    }
}

void ConversationState::update(const transport::SpeakerChanged& message) const {
    const ParticipantRecord* record =
        findParticipantByCompactedId(message.speaker, binaryLogName<transport::SpeakerChanged>());
    if (record) {
        m_eventDispatcher.dispatch(std::make_shared<events::SpeakerChanged>(toCommonKey(record->participant)));
    }
}

// ---- accepted call ----

void ConversationState::update(const signaling::AcceptedCall& message) {
    const auto key = keyOf(message.participantId, message.participantType, message.deviceIdx);
    ParticipantRecord* record =
        recordAt(m_participants, findParticipant(key, notificationLogName<signaling::AcceptedCall>()));
    if (!record) {
        return;
    }
    record->participant.state = signaling::ParticipantCallState::ACCEPTED;
    record->participant.mediaSettings = message.mediaSettings;
    m_eventDispatcher.dispatch(makeParticipantUpdatedEvent(*record));
}

// ---- compacted ids ----

void ConversationState::update(const transport::IDMappings& message) {
    for (const auto& [composite, compactedId] : message.composite2compactIDs) {
        const auto key = parseVideoStreamKeyInternal(composite);
        if (!key) {
            spdlog::error("Received {} with invalid CompositeEntityId: '{}'", binaryLogName<transport::IDMappings>(),
                          composite);
            continue;
        }
        m_compactedIds.insert_or_assign(compactedId, *key);
    }
}

void ConversationState::update(const events::DataChannelReset& /*event*/) {
    // A new channel starts a new numbering; the server resends the mappings.
    if (!m_compactedIds.empty()) {
        m_compactedIds.clear();
    }
}

// ---- network status ----

void ConversationState::update(const transport::NetworkStatus& message) {
    const std::string logName = fmt::format("type {} binary message", message.type);
    for (const auto& [compactedId, score] : message.compactId2score) {
        if (ParticipantRecord* record = findParticipantByCompactedId(compactedId, logName)) {
            setNetworkQuality(*record, std::clamp(score, 0, 100));
        }
    }
}

void ConversationState::update(const events::ParticipantNetworkStatus& event) {
    ParticipantRecord* record =
        recordAt(m_participants, findParticipant(event.participant, "vadiz::events::ParticipantNetworkStatus"));
    if (!record) {
        return;
    }
    ParticipantRecord::DirectSamples samples;
    if (const auto* current = std::get_if<ParticipantRecord::DirectSamples>(&record->networkQuality)) {
        samples = *current;
    }
    samples.localRtt = event.rttMs;
    samples.localLoss = event.loss;
    setNetworkQuality(*record, samples);
    updateDirectNetworkScore();
}

void ConversationState::update(const signaling::CustomData& message) {
    const auto key = keyOf(message.participantId, message.participantType, message.deviceIdx);
    ParticipantRecord* record =
        recordAt(m_participants, findParticipant(key, notificationLogName<signaling::CustomData>()));
    if (!record || !message.data.sdk) {
        return;
    }
    ParticipantRecord::DirectSamples samples;
    if (const auto* current = std::get_if<ParticipantRecord::DirectSamples>(&record->networkQuality)) {
        samples = *current;
    }
    samples.remoteRtt = message.data.sdk->rtt;
    samples.remoteLoss = message.data.sdk->loss;
    setNetworkQuality(*record, samples);
    updateDirectNetworkScore();
}

void ConversationState::updateDirectNetworkScore() {
    double rtt = 0;
    double loss = 0;
    for (const auto& [key, record] : m_participants) {
        if (const auto* samples = std::get_if<ParticipantRecord::DirectSamples>(&record.networkQuality)) {
            rtt = std::max({rtt, static_cast<double>(samples->localRtt), static_cast<double>(samples->remoteRtt)});
            loss = std::max({loss, static_cast<double>(samples->localLoss), static_cast<double>(samples->remoteLoss)});
        }
    }
    const std::int32_t score = m_networkScoreCalculator(rtt, loss);
    spdlog::debug("Network score for DIRECT topology: {}, rtt: {}, loss: {}", score, rtt, loss);

    const auto self = m_participants.find(m_selfKey);
    if (self == m_participants.end()) {
        return;
    }
    setNetworkQuality(self->second, score);
    updateSelfNetworkStatus();
}

}  // namespace vadiz
