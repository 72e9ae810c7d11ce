#pragma once

// WebRTC negotiation, video-constraint, network-threshold, media-modifier,
// feedback and participant-state records of signaling messages. Plain values
// read by a message's deserializer on the dispatcher's queue, then handed on by
// copy or const reference. Members are declared in key order; equality
// compares them in that order.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vadiz/signaling/custom_data_payload.h"
#include "vadiz/signaling/participant_state_record.h"

namespace cereal {
class JSONInputArchive;
class JSONOutputArchive;
} // namespace cereal

namespace vadiz::signaling {

// An SDP offer or answer; both texts are carried as they are (the consumer
// accepts only "offer" and "answer" as type).
struct SessionDescription {
    std::string sdp;
    std::string type;

    bool operator==(const SessionDescription&) const = default;
};

// One ICE candidate, keyed as the WebRTC candidate initialisation dictionary.
struct IceCandidate {
    std::string candidate;
    std::string sdpMid;
    std::int32_t sdpMLineIndex{};

    bool operator==(const IceCandidate&) const = default;
};

// What one peer relays to another in a direct call; any of the three may be
// present, also none.
struct TransmittedDataPayload {
    std::optional<SessionDescription> sdp;
    std::optional<IceCandidate> candidate;
    std::optional<std::vector<IceCandidate>> candidatesRemoved; // key "candidates-removed"

    bool operator==(const TransmittedDataPayload&) const = default;
};

// The server's limits for one video source.
struct VideoConstraints {
    std::optional<std::int32_t> maxDimension;
    std::optional<std::int32_t> maxBitrateK;
    std::optional<std::int32_t> maxFramerate;
    std::optional<std::string> degradationPreference;

    bool operator==(const VideoConstraints&) const = default;
};

// Borders of a bad and of a good network; the figures compare with the
// tolerance of their own equality.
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

// One participant's feedback times for a key.
struct FeedbackItem {
    std::string participantId;
    std::vector<std::int64_t> times;

    bool operator==(const FeedbackItem&) const = default;
};

// The count of one kind of feedback in the call.
struct FeedbackEntry {
    std::string key;
    std::int32_t totalCount{};
    std::vector<FeedbackItem> items;

    bool operator==(const FeedbackEntry&) const = default;
};

// One element of "participants-state-changed".
struct ParticipantStateEntry {
    std::string id;
    std::optional<ParticipantStateRecord> participantState;

    bool operator==(const ParticipantStateEntry&) const = default;
};

// Earlier names of the records above, kept for code written against them.
using TransmittedPayload = TransmittedDataPayload;
using VideoEncodingLimits = VideoConstraints;
using FeedbackSummary = FeedbackEntry;
using ParticipantsStateEntry = ParticipantStateEntry;

// JSON mapping (records_json.cpp): the archive's current node is the object
// that holds the record's keys; keys are read and written in member order
// through the field steps of vadiz/meta/json_archive.h.
void loadJson(cereal::JSONInputArchive& ar, SessionDescription& record);
void saveJson(cereal::JSONOutputArchive& ar, const SessionDescription& record);
void loadJson(cereal::JSONInputArchive& ar, IceCandidate& record);
void saveJson(cereal::JSONOutputArchive& ar, const IceCandidate& record);
void loadJson(cereal::JSONInputArchive& ar, TransmittedDataPayload& record);
void saveJson(cereal::JSONOutputArchive& ar, const TransmittedDataPayload& record);
void loadJson(cereal::JSONInputArchive& ar, VideoConstraints& record);
void saveJson(cereal::JSONOutputArchive& ar, const VideoConstraints& record);
void loadJson(cereal::JSONInputArchive& ar, NetworkThresholds& record);
void saveJson(cereal::JSONOutputArchive& ar, const NetworkThresholds& record);
void loadJson(cereal::JSONInputArchive& ar, MediaModifiers& record);
void saveJson(cereal::JSONOutputArchive& ar, const MediaModifiers& record);
void loadJson(cereal::JSONInputArchive& ar, FeedbackItem& record);
void saveJson(cereal::JSONOutputArchive& ar, const FeedbackItem& record);
void loadJson(cereal::JSONInputArchive& ar, FeedbackEntry& record);
void saveJson(cereal::JSONOutputArchive& ar, const FeedbackEntry& record);
void loadJson(cereal::JSONInputArchive& ar, ParticipantStateEntry& record);
void saveJson(cereal::JSONOutputArchive& ar, const ParticipantStateEntry& record);

} // namespace vadiz::signaling
