// Feeds one text to every configuration document reader (transport
// configuration and its cached set, echo-canceller choice, AEC3, TLS
// verification). Refusals are expected; crashes are what we look for, and a
// document that reads, writes and reads again must come back equal.
#include <cereal/archives/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "vadiz/config/aec3_config.h"
#include "vadiz/config/marked_sdk_topology_config_set.h"
#include "vadiz/config/sdk_topology_config.h"
#include "vadiz/config/ssl_verify_config.h"
#include "vadiz/config/webrtc_aec_config.h"
#include "vadiz/meta/compact_json.h"

namespace {

template <class T>
bool tryRead(std::string_view text, T& record) {
    try {
        vadiz::meta::JsonTextReader reader(text);
        loadJson(reader.archive(), record);
        return true;
    } catch (const cereal::Exception&) {
        return false;
    }
}

template <class T>
void roundTrip(std::string_view text) {
    T record;
    if (!tryRead(text, record)) {
        return;
    }
    std::string written;
    try {
        written = vadiz::meta::toCompactJson(record);
    } catch (const vadiz::StructCerealizationError&) {
        return;  // e.g. a value the writer refuses
    }
    // Some documents don't read back by design (an unknown echo canceller
    // has no name to write, an infinite float has no JSON number).
    T again;
    if (tryRead(written, again) && !(again == record)) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    roundTrip<vadiz::SDKTopologyConfig>(text);
    roundTrip<vadiz::MarkedSDKTopologyConfig>(text);
    roundTrip<vadiz::MarkedSDKTopologyConfigSet>(text);
    roundTrip<vadiz::WebRTCAecConfig>(text);
    roundTrip<vadiz::AEC3Config>(text);
    roundTrip<vadiz::SSLVerifyConfig>(text);
    try {
        vadiz::parseSSLVerifyConfig(text);
    } catch (const std::exception&) {
    }
    return 0;
}
