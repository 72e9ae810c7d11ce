#pragma once

// WebRTC negotiation, encoder-limit, feedback and participant-state records of
// incoming signaling messages. Plain values read by a message's deserializer on
// the dispatcher's queue, then handed on by copy or const reference.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vadiz/signaling/custom_data_payload.h"
#include "vadiz/signaling/participant_state_record.h"

namespace cereal {
class JSONInputArchive;
} // namespace cereal

namespace vadiz::signaling {

// The consumer accepts only "offer" and "answer" as type; reading keeps any text.
struct SessionDescription {
    std::string sdp;
    std::string type;

    bool operator==(const SessionDescription&) const = default;
};

struct IceCandidate {
    std::string candidate;
    std::string sdpMid;
    std::int32_t sdpMLineIndex{};

    bool operator==(const IceCandidate&) const = default;
};

// What one peer relays to another in a direct call.
struct TransmittedPayload {
    std::optional<SessionDescription> sdp;
    std::optional<IceCandidate> candidate;
    std::optional<std::vector<IceCandidate>> candidatesRemoved; // key "candidates-removed"

    bool operator==(const TransmittedPayload&) const = default;
};

// The server's limits for one video source.
struct VideoEncodingLimits {
    std::optional<std::int32_t> maxDimension;
    std::optional<std::int32_t> maxBitrateK;
    std::optional<std::int32_t> maxFramerate;
    std::optional<std::string> degradationPreference;

    bool operator==(const VideoEncodingLimits&) const = default;
};

// Borders of a bad and of a good network.
struct NetworkThresholds {
    std::optional<SdkNetworkStats> badNet;
    std::optional<SdkNetworkStats> goodNet;

    bool operator==(const NetworkThresholds&) const = default;
};

// Noise suppression and its neural-network variant.
struct MediaModifiers {
    std::optional<bool> denoise;
    std::optional<bool> denoiseAnn;

    bool operator==(const MediaModifiers&) const = default;
};

struct FeedbackItem {
    std::string participantId;
    std::vector<std::int64_t> times;

    bool operator==(const FeedbackItem&) const = default;
};

// The count of one kind of feedback in the call.
struct FeedbackSummary {
    std::string key;
    std::int32_t totalCount{};
    std::vector<FeedbackItem> items;

    bool operator==(const FeedbackSummary&) const = default;
};

struct ParticipantsStateEntry {
    std::string id;
    std::optional<ParticipantStateRecord> participantState;

    bool operator==(const ParticipantsStateEntry&) const = default;
};

// JSON reads (records_json.cpp): the archive's current node is the object that
// holds the record's keys; keys are read in member order through the per-field
// step of vadiz/meta/json_archive.h.
void loadJson(cereal::JSONInputArchive& ar, SessionDescription& record);
void loadJson(cereal::JSONInputArchive& ar, IceCandidate& record);
void loadJson(cereal::JSONInputArchive& ar, TransmittedPayload& record);
void loadJson(cereal::JSONInputArchive& ar, VideoEncodingLimits& record);
void loadJson(cereal::JSONInputArchive& ar, NetworkThresholds& record);
void loadJson(cereal::JSONInputArchive& ar, MediaModifiers& record);
void loadJson(cereal::JSONInputArchive& ar, FeedbackItem& record);
void loadJson(cereal::JSONInputArchive& ar, FeedbackSummary& record);
void loadJson(cereal::JSONInputArchive& ar, ParticipantsStateEntry& record);

} // namespace vadiz::signaling
