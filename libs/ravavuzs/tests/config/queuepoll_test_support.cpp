#include "queuepoll_test_support.h"

#include <stdexcept>

#include <lz4.h>
#include <openssl/evp.h>
#include <spdlog/spdlog.h>

namespace vadiz::test {

std::string lz4Block(const std::string& text) {
    std::string block(static_cast<std::size_t>(LZ4_compressBound(static_cast<int>(text.size()))), '\0');
    const int n = LZ4_compress_default(text.data(), block.data(), static_cast<int>(text.size()),
                                       static_cast<int>(block.size()));
    if (n <= 0) {
        throw std::runtime_error("LZ4 compression failed");
    }
    block.resize(static_cast<std::size_t>(n));
    return block;
}

std::string base64(const std::string& bytes, bool lineBreaks) {
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(n));
    if (!lineBreaks) {
        return out;
    }
    std::string wrapped;
    for (std::size_t i = 0; i < out.size(); i += 64) {
        wrapped += out.substr(i, 64);
        wrapped += '\n';
    }
    return wrapped;
}

EncodedConversationParams encodeQueuepoll(const std::string& json) {
    return EncodedConversationParams{base64(lz4Block(json)), static_cast<std::int32_t>(json.size())};
}

std::string compactJson(const char* srcp,
                        const char* wse,
                        const char* tkn,
                        const char* stne,
                        const char* trne,
                        const char* trnu,
                        const char* trnp) {
    std::string json = "{";
    const auto add = [&json](const char* key, const char* value) {
        if (value == nullptr) {
            return;
        }
        if (json.size() > 1) {
            json += ',';
        }
        json += '"';
        json += key;
        json += "\":\"";
        json += value;
        json += '"';
    };
    add("srcp", srcp);
    add("wse", wse);
    add("tkn", tkn);
    add("stne", stne);
    add("trne", trne);
    add("trnu", trnu);
    add("trnp", trnp);
    json += '}';
    return json;
}

CapturedLog::CapturedLog()
    : m_sink(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(256)), m_previous(spdlog::default_logger()) {
    m_sink->set_pattern("%l|%v");
    auto logger = std::make_shared<spdlog::logger>("captured", m_sink);
    logger->set_level(spdlog::level::trace);
    spdlog::set_default_logger(logger);
}

CapturedLog::~CapturedLog() {
    spdlog::set_default_logger(m_previous);
}

std::vector<std::string> CapturedLog::lines() const {
    auto lines = m_sink->last_formatted();
    for (auto& line : lines) {
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
            line.pop_back();
        }
    }
    return lines;
}

}  // namespace vadiz::test
