#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "vadiz/network/websocket_client_base.h"

namespace vadiz::testing {

// A WebSocket client whose hooks record what they saw, for scenario tests
// against the local test server. Can start a fresh session when one ends, as
// the signaling client's reconnection does.
class RecordingClient final : public WebSocketClientBase {
public:
    struct Error {
        Stage stage;
        boost::system::error_code code;
    };

    using WebSocketClientBase::WebSocketClientBase;
    ~RecordingClient() override { stopAndJoin(); }

    // The next session-down starts a session on `url` (once).
    void restartOnDown(std_utils::URL url) {
        const std::lock_guard lock(m_mutex);
        m_restartUrl = std::move(url);
    }

    // The next session-down asks for a session on `url` after `delay`
    // (through runAfter), once.
    void restartOnDownAfter(std_utils::URL url, std::chrono::milliseconds delay) {
        const std::lock_guard lock(m_mutex);
        m_restartUrl = std::move(url);
        m_restartDelay = delay;
    }

    std::vector<std::string> messages() const { return locked([&] { return m_messages; }); }
    std::vector<Error> errors() const { return locked([&] { return m_errors; }); }
    std::vector<std::string> closeFrames() const { return locked([&] { return m_closeFrames; }); }
    int ups() const { return locked([&] { return m_ups; }); }
    int downs() const { return locked([&] { return m_downs; }); }

    bool waitForUps(int count) const { return waitUntil([&] { return m_ups >= count; }); }
    bool waitForDowns(int count) const { return waitUntil([&] { return m_downs >= count; }); }
    // Until the first session either came up or ended.
    bool waitForUpOrDown() const { return waitUntil([&] { return m_ups > 0 || m_downs > 0; }); }
    bool waitForMessages(std::size_t count) const { return waitUntil([&] { return m_messages.size() >= count; }); }

private:
    template <typename F>
    std::invoke_result_t<F> locked(F f) const {
        const std::lock_guard lock(m_mutex);
        return f();
    }

    template <typename Predicate>
    bool waitUntil(Predicate predicate) const {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(20), predicate);
    }

    template <typename F>
    void record(F f) {
        {
            const std::lock_guard lock(m_mutex);
            f();
        }
        m_changed.notify_all();
    }

    void handleMessageImpl(std::string message) override {
        record([&] { m_messages.push_back(std::move(message)); });
    }

    void handleCloseFrameImpl(std::string_view payload) override {
        record([&] { m_closeFrames.emplace_back(payload); });
    }

    bool handleErrorImpl(Stage stage, boost::system::error_code error) override {
        record([&] { m_errors.push_back({stage, error}); });
        return WebSocketClientBase::handleErrorImpl(stage, error);
    }

    void handleSessionUpImpl() override {
        WebSocketClientBase::handleSessionUpImpl();
        record([&] { ++m_ups; });
    }

    void handleSessionDownImpl() override {
        WebSocketClientBase::handleSessionDownImpl();
        std::optional<std_utils::URL> restart;
        std::optional<std::chrono::milliseconds> delay;
        record([&] {
            ++m_downs;
            restart.swap(m_restartUrl);
            delay.swap(m_restartDelay);
        });
        if (!restart) return;
        if (delay) {
            runAfter([this, url = std::move(*restart)] { startSession(url); }, *delay);
        } else {
            startSession(std::move(*restart));
        }
    }

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<std::string> m_messages;
    std::vector<Error> m_errors;
    std::vector<std::string> m_closeFrames;
    std::optional<std_utils::URL> m_restartUrl;
    std::optional<std::chrono::milliseconds> m_restartDelay;
    int m_ups = 0;
    int m_downs = 0;
};

}  // namespace vadiz::testing
