// JSON mapping of the records nested in our commands and of the command base.
// Every key goes through meta::readField / meta::writeField, which turns any
// JSON failure into vadiz::StructCerealizationError.

#include "vadiz/meta/json_archive.h"

#include <cmath>

#include "vadiz/basic_movie_info.h"
#include "vadiz/signaling/capabilities.h"
#include "vadiz/signaling/chat_history_entry.h"
#include "vadiz/signaling/commands_base.h"
#include "vadiz/signaling/custom_data_payload.h"
#include "vadiz/signaling/media_settings.h"
#include "vadiz/signaling/participant_state_record.h"

namespace vadiz::signaling {

using meta::readField;
using meta::writeField;

namespace {

// RapidJSON writes nothing for NaN or infinity and would leave a key without
// a value; refuse instead, so the command is not sent at all.
void checkFinite(float value) {
    if (!std::isfinite(value)) throw cereal::Exception("JSON writing failed - number is not finite");
}

} // namespace

bool operator==(const SdkNetworkStats& lhs, const SdkNetworkStats& rhs) {
    constexpr float kTolerance = 0.0009999999f;
    return std::fabs(lhs.rtt - rhs.rtt) < kTolerance && std::fabs(lhs.loss - rhs.loss) < kTolerance;
}

void loadJson(meta::JsonInputArchive& ar, CommandBase& record) {
    readField(ar, "command", record.command);
    readField(ar, "sequence", record.sequence);
}

void saveJson(meta::JsonOutputArchive& ar, const CommandBase& record) {
    writeField(ar, "command", record.command);
    writeField(ar, "sequence", record.sequence);
}

void loadJson(meta::JsonInputArchive& ar, MediaSettings& record) {
    readField(ar, "isAudioEnabled", record.isAudioEnabled);
    readField(ar, "isVideoEnabled", record.isVideoEnabled);
    readField(ar, "isDataEnabled", record.isDataEnabled);
    readField(ar, "isScreenSharingEnabled", record.isScreenSharingEnabled);
    readField(ar, "isFastScreenSharingEnabled", record.isFastScreenSharingEnabled);
    readField(ar, "isAudioSharingEnabled", record.isAudioSharingEnabled);
    readField(ar, "isAnimojiEnabled", record.isAnimojiEnabled);
    readField(ar, "audioBitrateBps", record.audioBitrateBps);
    readField(ar, "videoBitrateBps", record.videoBitrateBps);
}

void saveJson(meta::JsonOutputArchive& ar, const MediaSettings& record) {
    writeField(ar, "isAudioEnabled", record.isAudioEnabled);
    writeField(ar, "isVideoEnabled", record.isVideoEnabled);
    writeField(ar, "isDataEnabled", record.isDataEnabled);
    writeField(ar, "isScreenSharingEnabled", record.isScreenSharingEnabled);
    writeField(ar, "isFastScreenSharingEnabled", record.isFastScreenSharingEnabled);
    writeField(ar, "isAudioSharingEnabled", record.isAudioSharingEnabled);
    writeField(ar, "isAnimojiEnabled", record.isAnimojiEnabled);
    writeField(ar, "audioBitrateBps", record.audioBitrateBps);
    writeField(ar, "videoBitrateBps", record.videoBitrateBps);
}

// One list of keys for both directions: Capabilities has nineteen members.
template <class Archive, class Record, class Step>
void forEachCapability(Archive& ar, Record& record, Step step) {
    step(ar, "maxH264Decoders", record.maxH264Decoders);
    step(ar, "estimatedPerformanceIndex", record.estimatedPerformanceIndex);
    step(ar, "audioMix", record.audioMix);
    step(ar, "unifiedPlan", record.unifiedPlan);
    step(ar, "onDemandTracks", record.onDemandTracks);
    step(ar, "singleSession", record.singleSession);
    step(ar, "csrcAccessible", record.csrcAccessible);
    step(ar, "videoTracksCount", record.videoTracksCount);
    step(ar, "producerNotificationDataChannelVersion", record.producerNotificationDataChannelVersion);
    step(ar, "producerCommandDataChannelVersion", record.producerCommandDataChannelVersion);
    step(ar, "producerScreenDataChannelVersion", record.producerScreenDataChannelVersion);
    step(ar, "consumerScreenDataChannelVersion", record.consumerScreenDataChannelVersion);
    step(ar, "animojiDataChannelVersion", record.animojiDataChannelVersion);
    step(ar, "asrDataChannelVersion", record.asrDataChannelVersion);
    step(ar, "red", record.red);
    step(ar, "fastScreenShare", record.fastScreenShare);
    step(ar, "consumerFastScreenShare", record.consumerFastScreenShare);
    step(ar, "consumerFastScreenShareQualityOnDemand", record.consumerFastScreenShareQualityOnDemand);
    step(ar, "audioShare", record.audioShare);
}

void loadJson(meta::JsonInputArchive& ar, Capabilities& record) {
    forEachCapability(ar, record, [](auto& a, const char* key, auto& value) { readField(a, key, value); });
}

void saveJson(meta::JsonOutputArchive& ar, const Capabilities& record) {
    forEachCapability(ar, record, [](auto& a, const char* key, const auto& value) { writeField(a, key, value); });
}

void loadJson(meta::JsonInputArchive& ar, ParticipantStateRecord& record) {
    readField(ar, "state", record.state);
}

void saveJson(meta::JsonOutputArchive& ar, const ParticipantStateRecord& record) {
    writeField(ar, "state", record.state);
}

void loadJson(meta::JsonInputArchive& ar, SdkNetworkStats& record) {
    readField(ar, "rtt", record.rtt);
    readField(ar, "loss", record.loss);
}

void saveJson(meta::JsonOutputArchive& ar, const SdkNetworkStats& record) {
    try {
        checkFinite(record.rtt);
        checkFinite(record.loss);
    } catch (const cereal::Exception& e) {
        throw StructCerealizationError(e.what());
    }
    writeField(ar, "rtt", record.rtt);
    writeField(ar, "loss", record.loss);
}

void loadJson(meta::JsonInputArchive& ar, CustomDataPayload& record) {
    readField(ar, "sdk", record.sdk);
}

void saveJson(meta::JsonOutputArchive& ar, const CustomDataPayload& record) {
    writeField(ar, "sdk", record.sdk);
}

void loadJson(meta::JsonInputArchive& ar, ChatHistoryEntry& record) {
    readField(ar, "stamp", record.stamp);
    readField(ar, "participantId", record.participantId);
    readField(ar, "participantType", record.participantType);
    readField(ar, "direct", record.direct);
    readField(ar, "message", record.message);
}

void saveJson(meta::JsonOutputArchive& ar, const ChatHistoryEntry& record) {
    writeField(ar, "stamp", record.stamp);
    writeField(ar, "participantId", record.participantId);
    writeField(ar, "participantType", record.participantType);
    writeField(ar, "direct", record.direct);
    writeField(ar, "message", record.message);
}

} // namespace vadiz::signaling

namespace vadiz {

void loadJson(meta::JsonInputArchive& ar, BasicMovieInfo& record) {
    meta::readField(ar, "title", record.title);
    meta::readField(ar, "thumbnails", record.thumbnails);
}

void saveJson(meta::JsonOutputArchive& ar, const BasicMovieInfo& record) {
    meta::writeField(ar, "title", record.title);
    meta::writeField(ar, "thumbnails", record.thumbnails);
}

} // namespace vadiz
