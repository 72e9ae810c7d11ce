#pragma once

// What the snapshot and local-participant tests share: the model with the
// local participant USER 1, a log capture, a scenario feeder routing the
// snapshot notifications to the model, and builders for "connection" texts.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../common/log_capture.h"
#include "model_fixture.h"

namespace vadiz::test {

// A "connection" listing `participants`; `extra` goes into the message,
// `conversationExtra` into its conversation.
inline std::string connection(const std::string& participants, const std::string& extra = {},
                              const std::string& conversationExtra = {}) {
    return R"({"type":"notification","stamp":1700000000000000000,"notification":"connection","peerId":{"id":1,"type":"REMOTE"},)"
           R"("endpoint":"wss://edge","isConcurrent":false,"conversation":{"id":"conv-1","state":"ACTIVE","topology":"SERVER",)"
           R"("participantsLimit":100,"participants":[)" +
           participants + "]" + conversationExtra + "}" + extra + "}";
}

inline const std::string kSelf = R"({"id":1,"idType":"USER","state":"ACCEPTED","mediaSettings":{}})";

inline std::string remote(int id, const std::string& extra = {}) {
    return R"({"id":)" + std::to_string(id) + R"(,"idType":"USER","state":"ACCEPTED","mediaSettings":{})" + extra + "}";
}

class SnapshotFixture : public ModelFixture {
protected:
    LogCapture log;
    ScenarioFeeder feeder;

    SnapshotFixture() {
        initSelf();
        feeder.route<signaling::Connection>([this](const auto& m) { model.update(m); });
        feeder.route<signaling::PromoteParticipant>([this](const auto& m) { model.update(m); });
        feeder.route<signaling::OptionsChanged>([this](const auto& m) { model.update(m); });
        feeder.route<signaling::TopologyChanged>([this](const auto& m) { model.update(m); });
        feeder.route<signaling::ParticipantJoined>([this](const auto& m) { model.update(m); });
    }

    void TearDown() override {
        if (HasFailure()) ADD_FAILURE() << "log:\n" << log.joined();
    }

    std::size_t count(const std::string& name) const {
        const auto names = events.names();
        return static_cast<std::size_t>(std::count(names.begin(), names.end(), name));
    }
    bool logged(const std::string& line) const {
        const auto lines = log.lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // Whether an assertion report with this expression (and message) was logged.
    bool asserted(const std::string& expression, const std::string& message = {}) const {
        const std::string prefix =
            "critical: Assertion failed " + (message.empty() ? "" : "\"" + message + "\" ") + "(" + expression + ")";
        const auto lines = log.lines();
        return std::any_of(lines.begin(), lines.end(), [&](const auto& line) { return line.starts_with(prefix); });
    }
    std::vector<std::int64_t> ids() const {
        std::vector<std::int64_t> result;
        for (const auto& [key, record] : model.getParticipantMap()) result.push_back(key.id);
        std::sort(result.begin(), result.end());
        return result;
    }
    // The stored record of USER `id`, writable for seeding.
    ParticipantRecord& record(std::int64_t id) {
        return const_cast<ParticipantRecord&>(model.getParticipantMap().at(user(id)));
    }
};

}  // namespace vadiz::test
