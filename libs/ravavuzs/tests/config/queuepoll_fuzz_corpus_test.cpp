// Keeps the fuzz seeds honest: every "valid-" seed decodes into parameters a
// call can use, every "bad-" seed does not. With TOVIMO_WRITE_QUEUEPOLL_CORPUS
// set to a folder, the seeds are (re)written there first.
#include <cereal/archives/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "queuepoll_fuzz_input.h"
#include "queuepoll_test_support.h"
#include "vadiz/queuepoll_conversation_params.h"

namespace vadiz::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::pair<std::string, std::string>> seeds() {
    const auto full = compactJson("desktop", "wss://sig.example/ws", "tok-123", "stun:a:3478,stun:b:3478",
                                  "turn:t:3478?transport=udp", "alice", "s3cret");
    const auto fullSize = static_cast<std::int32_t>(full.size());
    const auto block = lz4Block(full);
    const auto text = std::to_string(full.size()) + ":" + base64(block);
    auto corrupt = block;
    corrupt[0] = static_cast<char>(0xff);
    return {
        {"valid-text", textFuzzInput(text)},
        {"valid-text-line-breaks", textFuzzInput(std::to_string(full.size()) + ":" + base64(block, true))},
        {"valid-block", blockFuzzInput(fullSize, block)},
        {"valid-block-size-larger", blockFuzzInput(fullSize + 50, block)},
        {"valid-json", jsonFuzzInput(full)},
        {"valid-json-reordered-extra",
         jsonFuzzInput(R"({"x":[{"y":null}],"trnp":"p","trnu":"u","trne":"turn:x,,turn:y","stne":",stun:x","tkn":"t","wse":"w","srcp":"c"})")},
        {"bad-text-one-piece", textFuzzInput("123")},
        {"bad-text-size-not-decimal", textFuzzInput("12a:" + base64(block))},
        {"bad-text-outside-alphabet", textFuzzInput(std::to_string(full.size()) + ":QUJD*EVG")},
        {"bad-text-truncated-group", textFuzzInput(text.substr(0, text.size() - 1))},
        {"bad-text-negative-size", textFuzzInput("-5:" + base64(block))},
        {"bad-text-huge-size", textFuzzInput("2147483647:" + base64(block))},
        {"bad-block-truncated", blockFuzzInput(fullSize, block.substr(0, block.size() / 2))},
        {"bad-block-size-smaller", blockFuzzInput(fullSize - 1, block)},
        {"bad-block-corrupt", blockFuzzInput(fullSize, corrupt)},
        {"bad-block-size-over-cap", blockFuzzInput(kMaxQueuepollConversationParamsSize + 1, block)},
        {"bad-block-size-min", blockFuzzInput(std::numeric_limits<std::int32_t>::min(), block)},
        {"bad-json-missing-trnp", jsonFuzzInput(compactJson("c", "w", "t", "s", "r", "u", nullptr))},
        {"bad-json-not-text", jsonFuzzInput(R"({"srcp":"c","wse":"w","tkn":5,"stne":"s","trne":"r","trnu":"u","trnp":"p"})")},
        {"bad-json-array", jsonFuzzInput("[\"srcp\",\"wse\"]")},
        {"bad-json-garbage", jsonFuzzInput("{\"srcp\":")},
        {"bad-json-deep", jsonFuzzInput(std::string(5000, '[') + std::string(5000, ']'))},
        {"bad-json-risky-number", jsonFuzzInput("{\"x\":0." + std::string(380, '0') + "}")},
        {"bad-json-no-stun", jsonFuzzInput(compactJson("c", "w", "t", "", "r", "u", "p"))},
    };
}

TEST(QueuepollFuzzCorpus, SeedsMeanWhatTheirNamesSay) {
    if (const char* dir = std::getenv("TOVIMO_WRITE_QUEUEPOLL_CORPUS")) {
        fs::create_directories(dir);
        for (const auto& [name, bytes] : seeds()) {
            std::ofstream(fs::path(dir) / name, std::ios::binary) << bytes;
        }
    }
    const fs::path corpus(QUEUEPOLL_FUZZ_CORPUS_DIR);
    int valid = 0;
    int bad = 0;
    test::CapturedLog quiet;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto name = entry.path().filename().string();
        const auto encoded = fuzzInputToEncoded(bytes);
        const bool usable = encoded && usableQueuepollConversationParams(*encoded).has_value();
        if (name.starts_with("valid-")) {
            ++valid;
            EXPECT_TRUE(usable) << name;
        } else if (name.starts_with("bad-")) {
            ++bad;
            EXPECT_FALSE(usable) << name;
        }
    }
    EXPECT_GE(valid, 6);
    EXPECT_GE(bad, 18);
}

}  // namespace
}  // namespace vadiz::test
