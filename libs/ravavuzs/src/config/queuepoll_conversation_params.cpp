#include <cereal/archives/json.hpp>  // first: it fixes how RapidJSON reports failures

#include "vadiz/queuepoll_conversation_params.h"

#include <memory>
#include <stdexcept>

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>
#include <fmt/format.h>
#include <lz4.h>
#include <openssl/evp.h>
#include <spdlog/spdlog.h>

#include "json_number_guard.h"
#include "vadiz/meta/compact_json.h"
#include "vadiz/meta/json_archive.h"

namespace vadiz {

namespace {

struct EncodeCtxDeleter {
    void operator()(EVP_ENCODE_CTX* ctx) const { EVP_ENCODE_CTX_free(ctx); }
};

std::string decodeBase64(const std::string& text) {
    std::string out(3 * text.size() / 4, '\0');
    std::unique_ptr<EVP_ENCODE_CTX, EncodeCtxDeleter> ctx(EVP_ENCODE_CTX_new());
    if (!ctx) {
        throw std::runtime_error("Failed to create EVP_ENCODE_CTX");
    }
    EVP_DecodeInit(ctx.get());
    int updateLen = 0;
    if (EVP_DecodeUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &updateLen,
                         reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size())) < 0) {
        throw std::runtime_error("EVP_DecodeUpdate failed");
    }
    int finalLen = 0;
    if (EVP_DecodeFinal(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + updateLen, &finalLen) < 0) {
        throw std::runtime_error("EVP_DecodeFinal failed");
    }
    out.resize(static_cast<std::size_t>(updateLen) + static_cast<std::size_t>(finalLen));
    return out;
}

std::string decompressBlock(const std::string& block, std::int32_t size) {
    std::string out(static_cast<std::size_t>(size), '\0');
    const int n = LZ4_decompress_safe(block.data(), out.data(), static_cast<int>(block.size()), size);
    if (n < 0) {
        throw std::runtime_error("LZ4 decompression failed");
    }
    out.resize(static_cast<std::size_t>(n));
    return out;
}

QueuePollConversationParams parseCompactParams(const std::string& json) {
    if (config::containsRiskyJsonNumber(json)) {
        throw std::runtime_error("Conversation params JSON holds a number that can't be read safely");
    }
    // The reader refuses malformed or absurdly nested text before parsing it.
    meta::JsonTextReader reader(json);
    QueuePollConversationParams params;
    loadJson(reader.archive(), params);
    return params;
}

std::vector<std::string> splitUrls(const std::string& text) {
    std::vector<std::string> urls;
    boost::algorithm::split(urls, text, boost::algorithm::is_any_of(","), boost::algorithm::token_compress_on);
    return urls;
}

void decode(const EncodedConversationParams& encoded,
            std::string& endpoint,
            std::vector<api::lumo::IceServer>& iceServers,
            std::int8_t& deviceIdx,
            std::string& token,
            std::string& clientType) {
    // Refused before anything is allocated: the size comes from the network.
    if (encoded.size < 0 || encoded.size > kMaxQueuepollConversationParamsSize) {
        throw std::length_error(fmt::format("Conversation params size {} is out of range", encoded.size));
    }
    if (encoded.data.size() > kMaxQueuepollConversationParamsEncodedLength) {
        throw std::length_error(fmt::format("Conversation params text of {} bytes is too long", encoded.data.size()));
    }

    const auto block = decodeBase64(encoded.data);
    const auto json = decompressBlock(block, encoded.size);
    const auto params = parseCompactParams(json);

    std::optional<api::lumo::IceServer> stun;
    if (!params.stne.empty()) {
        if (auto urls = splitUrls(params.stne); !urls.empty()) {
            stun = api::lumo::IceServer{std::nullopt, std::move(urls), std::nullopt};
        }
    }
    std::optional<api::lumo::IceServer> turn;
    if (!params.trne.empty()) {
        if (auto urls = splitUrls(params.trne); !urls.empty()) {
            turn = api::lumo::IceServer{params.trnp, std::move(urls), params.trnu};
        }
    }

    if (stun && turn) {
        iceServers = {std::move(*stun), std::move(*turn)};
    }
    deviceIdx = 0;
    endpoint = params.wse;
    token = params.tkn;
    clientType = params.srcp;
}

}  // namespace

void loadJson(cereal::JSONInputArchive& ar, QueuePollConversationParams& record) {
    meta::readField(ar, "srcp", record.srcp);
    meta::readField(ar, "wse", record.wse);
    meta::readField(ar, "tkn", record.tkn);
    meta::readField(ar, "stne", record.stne);
    meta::readField(ar, "trne", record.trne);
    meta::readField(ar, "trnu", record.trnu);
    meta::readField(ar, "trnp", record.trnp);
}

void decodeQueuepollConversationParams(const EncodedConversationParams& encoded,
                                       std::string& endpoint,
                                       std::vector<api::lumo::IceServer>& iceServers,
                                       std::int8_t& deviceIdx,
                                       std::string& token,
                                       std::string& clientType) {
    try {
        decode(encoded, endpoint, iceServers, deviceIdx, token, clientType);
    } catch (const std::exception& e) {
        spdlog::critical("Failed to parse conversation params in queuepoll format: {}", e.what());
        throw;
    } catch (...) {
        spdlog::critical("Failed to parse conversation params in queuepoll format");
        throw;
    }
}

std::optional<QueuepollConversationParams> usableQueuepollConversationParams(
    const std::optional<EncodedConversationParams>& encoded) {
    if (!encoded) {
        return std::nullopt;
    }
    QueuepollConversationParams params;
    try {
        decodeQueuepollConversationParams(*encoded, params.endpoint, params.iceServers, params.deviceIdx,
                                          params.token, params.clientType);
    } catch (...) {
        // Already logged by the decoder; the REST request takes over.
        return std::nullopt;
    }
    if (params.endpoint.empty() || params.iceServers.empty() || params.token.empty() || params.clientType.empty()) {
        return std::nullopt;
    }
    return params;
}

}  // namespace vadiz
