#include "config_record_json.h"

#include "vadiz/config/sdk_common_config.h"

#include <algorithm>

namespace vadiz {

namespace {

using FieldTrials = std::map<std::string, std::string>;

bool isValidFieldTrialValue(const std::string& value) {
    return value.find('/') == std::string::npos;
}

// A map read member by member so that one bad value, wherever it stands (also
// behind a repeated name), empties the whole field instead of being skipped.
void readFieldTrials(cereal::JSONInputArchive& ar, std::optional<FieldTrials>& trials) {
    trials.reset();
    try {
        meta::InputNode node(ar, "field_trials");
        if (node.isArray()) {
            return;
        }
        FieldTrials read;
        while (const char* name = node.currentName()) {
            std::string value;
            ar.loadValue(value);
            if (!isValidFieldTrialValue(value)) {
                return;
            }
            read.emplace(name, std::move(value));  // the first of two equal names stays
        }
        trials = std::move(read);
    } catch (const StructCerealizationError&) {
        throw;
    } catch (const cereal::Exception&) {
        ar.setNextName(nullptr);
    }
}

VADIZ_CONFIG_FIELDS(SDKCommonConfig::WebRTC) {
    f("aec", r.aec);
}

VADIZ_CONFIG_FIELDS(SDKCommonConfig::WebSocket) {
    f("reconnect_timeout_ms", r.reconnect_timeout_ms);
    f("idle_timeout_ms", r.idle_timeout_ms);
}

}  // namespace

void loadJson(cereal::JSONInputArchive& ar, SDKCommonConfig& record) {
    record = SDKCommonConfig{};
    readFieldTrials(ar, record.field_trials);
    meta::readField(ar, "max_packet_size", record.max_packet_size);
    meta::readField(ar, "webrtc", record.webrtc);
    meta::readField(ar, "websocket", record.websocket);
}

void saveJson(cereal::JSONOutputArchive& ar, const SDKCommonConfig& record) {
    // Checked before anything is written, so a refused map leaves no half-written member.
    if (record.field_trials &&
        !std::all_of(record.field_trials->begin(), record.field_trials->end(),
                     [](const auto& entry) { return isValidFieldTrialValue(entry.second); })) {
        throw StructCerealizationError(kInvalidFieldTrialText);
    }
    meta::writeField(ar, "field_trials", record.field_trials);
    meta::writeField(ar, "max_packet_size", record.max_packet_size);
    meta::writeField(ar, "webrtc", record.webrtc);
    meta::writeField(ar, "websocket", record.websocket);
}

VADIZ_CONFIG_RECORD_JSON_IMPL(SDKCommonConfig::WebRTC)
VADIZ_CONFIG_RECORD_CEREAL_IMPL(SDKCommonConfig::WebRTC)
VADIZ_CONFIG_RECORD_JSON_IMPL(SDKCommonConfig::WebSocket)
VADIZ_CONFIG_RECORD_CEREAL_IMPL(SDKCommonConfig::WebSocket)
VADIZ_CONFIG_RECORD_CEREAL_IMPL(SDKCommonConfig)

}  // namespace vadiz
