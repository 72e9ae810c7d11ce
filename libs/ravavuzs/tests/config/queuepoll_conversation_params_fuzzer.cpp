// Feeds the queue-poll conversation parameters decoder at every stage (see
// queuepoll_fuzz_input.h for the input layout). Refusals are expected; crashes,
// leaks and oversized allocations are what we look for.
#include <cereal/archives/json.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include <spdlog/sinks/null_sink.h>
#include <spdlog/spdlog.h>

#include "queuepoll_fuzz_input.h"
#include "vadiz/queuepoll_conversation_params.h"

namespace {

void quietLogs() {
    static const bool done = [] {
        // Log lines are still formatted (that is part of the path), then dropped.
        auto logger = std::make_shared<spdlog::logger>("fuzz", std::make_shared<spdlog::sinks::null_sink_mt>());
        logger->set_level(spdlog::level::trace);
        spdlog::set_default_logger(logger);
        return true;
    }();
    (void)done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quietLogs();
    const auto encoded = vadiz::test::fuzzInputToEncoded(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!encoded) {
        return 0;
    }
    std::string endpoint, token, clientType;
    std::vector<vadiz::api::lumo::IceServer> iceServers;
    std::int8_t deviceIdx = 0;
    try {
        vadiz::decodeQueuepollConversationParams(*encoded, endpoint, iceServers, deviceIdx, token, clientType);
    } catch (const std::exception&) {
    }
    (void)vadiz::usableQueuepollConversationParams(*encoded);
    return 0;
}
