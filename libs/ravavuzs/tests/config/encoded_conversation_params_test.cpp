#include "vadiz/encoded_conversation_params.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "queuepoll_test_support.h"

namespace vadiz {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct TextCase {
    const char* text;
    std::optional<EncodedConversationParams> expected;
    bool warns;
};

class EncodedConversationParamsText : public ::testing::TestWithParam<TextCase> {};

TEST_P(EncodedConversationParamsText, SplitsIntoSizeAndBase64) {
    test::CapturedLog log;
    EXPECT_EQ(parseEncodedConversationParams(GetParam().text), GetParam().expected);
    if (GetParam().warns) {
        EXPECT_THAT(log.lines(), ElementsAre("warning|Failed to split conversation params string"));
    } else {
        EXPECT_THAT(log.lines(), IsEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases,
    EncodedConversationParamsText,
    ::testing::Values(TextCase{"120:QUJD", EncodedConversationParams{"QUJD", 120}, false},
                      // Empty pieces are dropped before counting.
                      TextCase{":120::QUJD:", EncodedConversationParams{"QUJD", 120}, false},
                      TextCase{"+7:QUJD", EncodedConversationParams{"QUJD", 7}, false},
                      // A negative size is the decoder's to refuse.
                      TextCase{"-7:QUJD", EncodedConversationParams{"QUJD", -7}, false},
                      TextCase{"", std::nullopt, true},
                      TextCase{"120", std::nullopt, true},
                      TextCase{"120:QUJD:extra", std::nullopt, true},
                      TextCase{":::", std::nullopt, true},
                      TextCase{"12x:QUJD", std::nullopt, false},
                      TextCase{"0x10:QUJD", std::nullopt, false},
                      TextCase{" 12:QUJD", std::nullopt, false},
                      TextCase{"99999999999:QUJD", std::nullopt, false},
                      TextCase{"+:QUJD", std::nullopt, false}));

}  // namespace
}  // namespace vadiz
