// Hostile and broken input: every fixture cut short, and every own key of
// every fixture replaced by a value of each JSON kind. Reading must end in a
// message or in a cereal exception with a text, never in a crash or in an
// exception of another type; whatever reads must write back to a text that
// reads again and writes the same.

// cereal must come before any RapidJSON header (it redefines RAPIDJSON_ASSERT).
#include <cereal/archives/json.hpp>

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "read_test_support.h"
#include "vadiz/meta/struct_cerealization_error.h"
#include "vadiz/signaling/message_writer.h"

namespace vadiz::signaling {
namespace {

using testing::readMessage;

std::vector<std::string> fixtureNames()
{
    std::vector<std::string> names;
    for (const std::string folder : {"notifications", "responses"}) {
        for (const auto& entry : std::filesystem::directory_iterator(std::string(SIGNALING_RECORDS_FIXTURES_DIR) + "/" + folder)) {
            if (entry.path().filename() != "acknowledgements.json") {
                names.push_back(folder + "/" + entry.path().filename().string());
            }
        }
    }
    return names;
}

enum class Outcome { Read, StructError, OtherCerealError };

// A message that reads is written back; the text must read again and give the
// same text.
void checkWriteBack(const Message& message)
{
    const std::string written = messageToCompactJson(message);
    std::shared_ptr<Message> again;
    try {
        again = readMessage(written);
    } catch (const std::exception& e) {
        ADD_FAILURE() << "written text does not read: " << e.what() << "\n" << written;
        return;
    }
    EXPECT_EQ(messageToCompactJson(*again), written);
}

Outcome tryRead(const std::string& json)
{
    try {
        const auto message = readMessage(json);
        if (!message) return Outcome::OtherCerealError;
        checkWriteBack(*message);
        return Outcome::Read;
    } catch (const StructCerealizationError& e) {
        EXPECT_STRNE(e.what(), "");
        return Outcome::StructError;
    } catch (const cereal::Exception& e) {
        EXPECT_STRNE(e.what(), "");
        return Outcome::OtherCerealError;
    }
}

TEST(MalformedInput, FixturesCoverEveryMessageWithKeys) { EXPECT_EQ(fixtureNames().size(), 46u + 7u); }

TEST(MalformedInput, TruncatedTextFailsCleanly)
{
    for (const auto& name : fixtureNames()) {
        SCOPED_TRACE(name);
        const std::string json = testing::fixtureText(name);
        // Every cut leaves unbalanced brackets, so none may read.
        for (std::size_t cut = 0; cut + 2 < json.size(); cut += 3) {
            EXPECT_NE(tryRead(json.substr(0, cut)), Outcome::Read) << cut;
        }
    }
}

// Calls `visit` with every object member below `value`, at any depth.
template <class Visit>
void forEachMember(rapidjson::Value& value, const Visit& visit)
{
    if (value.IsObject()) {
        for (auto& member : value.GetObject()) {
            visit(member);
            forEachMember(member.value, visit);
        }
    } else if (value.IsArray()) {
        for (auto& element : value.GetArray()) forEachMember(element, visit);
    }
}

TEST(MalformedInput, EveryKeyOfEveryKindReadsOrFailsWithStructError)
{
    // One value of each JSON kind, plus numbers outside the 8-, 32-, 64-bit and
    // unsigned ranges and at the edge of the double range.
    const std::vector<std::string> replacements{"null", "true", "-1", "300", "4294967296", "9223372036854775808",
                                                "-9223372036854775809", "1.5", "1e308", "\"x\"", "[]", "[1]",
                                                "[{}]", "{}", "{\"UNKNOWN\":{}}"};
    const std::vector<std::string> envelope{"type", "notification", "response"};
    for (const auto& name : fixtureNames()) {
        SCOPED_TRACE(name);
        rapidjson::Document document;
        document.Parse(testing::fixtureText(name).c_str());
        ASSERT_TRUE(document.IsObject());
        // Collect first: the sweep rewrites values, and must not walk into its own replacements.
        std::vector<rapidjson::Value::Member*> members;
        forEachMember(document, [&](rapidjson::Value::Member& member) { members.push_back(&member); });
        for (auto* member : members) {
            const std::string key = member->name.GetString();
            const auto root = document.FindMember(key.c_str());
            if (root != document.MemberEnd() && &root->value == &member->value &&
                std::find(envelope.begin(), envelope.end(), key) != envelope.end()) {
                continue; // the category and wire name decide which class reads at all
            }
            rapidjson::Value original(member->value, document.GetAllocator());
            for (const auto& replacement : replacements) {
                rapidjson::Document value;
                value.Parse(replacement.c_str());
                member->value.CopyFrom(value, document.GetAllocator());
                rapidjson::StringBuffer buffer;
                rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
                document.Accept(writer);
                // The envelope is intact, so anything but a message or a field error is a fault.
                EXPECT_NE(tryRead(buffer.GetString()), Outcome::OtherCerealError) << key << " = " << replacement;
            }
            member->value = original;
        }
    }
}

TEST(MalformedInput, OversizedNumbersAndTextsEndInAMessageOrAnError)
{
    const std::string sender = R"("participantId":1,"participantType":"USER","direct":true,"message":)";
    const std::string head = R"({"type":"notification","notification":"chat-message",)" + sender;
    for (const std::string& value : std::vector<std::string>{"1e400", "-1e400", "1" + std::string(400, '0'), "0." + std::string(400, '0') + "1",
                                    "1e-400", "\"" + std::string(1 << 20, 'x') + "\""}) {
        SCOPED_TRACE(value.substr(0, 20));
        (void)tryRead(head + value + "}");
    }
    // A room-id list of a hundred thousand entries reads in full and writes back.
    std::string ids = "0";
    for (int i = 1; i < 100000; ++i) ids += ",7";
    EXPECT_EQ(tryRead(R"({"type":"notification","notification":"rooms-updated","updates":{"REMOVE":{"roomIds":[)" + ids + "]}}}"),
              Outcome::Read);
}

TEST(MalformedInput, DeeplyNestedValueIsRefusedBeforeReading)
{
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_NE(tryRead(R"({"type":"notification","notification":"chat-message","participantId":1,)"
                      R"("participantType":"USER","direct":true,"message":)" +
                      deep + "}"),
              Outcome::Read);
}

} // namespace
} // namespace vadiz::signaling
