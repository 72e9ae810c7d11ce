#pragma once

#include <memory>
#include <string>
#include <vector>

#include <spdlog/logger.h>
#include <spdlog/sinks/ringbuffer_sink.h>

#include "vadiz/encoded_conversation_params.h"

namespace vadiz::test {

// Raw LZ4 block of the text, as the server makes it.
std::string lz4Block(const std::string& text);
// Standard base64 with padding, optionally broken into lines of 64.
std::string base64(const std::string& bytes, bool lineBreaks = false);
// The whole queue-poll form of a JSON text, with its exact size.
EncodedConversationParams encodeQueuepoll(const std::string& json);
// A JSON object with the seven short keys; any value given as nullptr is left out.
std::string compactJson(const char* srcp,
                        const char* wse,
                        const char* tkn,
                        const char* stne,
                        const char* trne,
                        const char* trnu,
                        const char* trnp);

// Routes spdlog's default logger into memory for the lifetime of the object.
class CapturedLog {
public:
    CapturedLog();
    ~CapturedLog();
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    // "<level>|<message>" per line, oldest first.
    std::vector<std::string> lines() const;

private:
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> m_sink;
    std::shared_ptr<spdlog::logger> m_previous;
};

}  // namespace vadiz::test
