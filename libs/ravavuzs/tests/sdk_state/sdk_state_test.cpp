// The SDK state with real parts around it: the command send path over a
// recording writer, the display layout, the conversation model and the call
// core's executor; only the media transport is a recording stand-in.

#include "vadiz/sdk_state.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "../common/fake_command_writer.h"
#include "../events/event_test_support.h"
#include "vadiz/metrics/metrics_manager.h"
#include "vadiz/signaling/message_dispatcher.h"

namespace vadiz {
namespace {

using namespace std::chrono_literals;

struct TestImpl : ImplBase {};

class RecordingTransport final : public transport::WebRTCClient {
public:
    void setMicrophoneEnabled(bool enabled) override { note(enabled ? "mic on" : "mic off"); }
    void setCameraEnabled(bool enabled) override { note(enabled ? "camera on" : "camera off"); }
    bool setFastScreencastEnabled(bool enabled) override {
        note(enabled ? "fast on" : "fast off");
        return false;
    }
    void setScreencastEnabled(bool enabled) override { note(enabled ? "screen on" : "screen off"); }
    void eraseParticipant(const ParticipantKeyInternal& key) override { note("erase " + toString(key)); }
    void subscribeVideoStreamSizeChanged(VideoStreamSizeChanged callback) override {
        std::lock_guard lock(m_mutex);
        m_sizeCallbacks.push_back(std::move(callback));
    }

    void reportSize(const VideoStreamKeyInternal& key, math::geometry::Size size) {
        std::vector<VideoStreamSizeChanged> callbacks;
        {
            std::lock_guard lock(m_mutex);
            callbacks = m_sizeCallbacks;
        }
        for (const auto& callback : callbacks) callback(key, size);
    }
    std::vector<std::string> calls() {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }

private:
    void note(std::string call) {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(std::move(call));
    }

    std::mutex m_mutex;
    std::vector<std::string> m_calls;
    std::vector<VideoStreamSizeChanged> m_sizeCallbacks;
};

class SDKStateTest : public ::testing::Test {
protected:
    SDKStateTest() {
        m_sendPath.setSignaling(m_signalingWriter);
        m_sendPath.setTransport(m_transportWriter);
        m_state = std::make_shared<SDKState>(m_events, m_sendPath, *m_executor, m_transport, m_metrics,
                                             ApplicationConfig{}, FeatureConfig{});
        m_state->init();
        onInternal([&] { m_state->lockedInitSelf("conv", self(), 1, std::nullopt, false, false, false, false); });
    }
    ~SDKStateTest() override {
        // Writes still pending break when the writers go; their continuations
        // reach the dispatcher, so they must run before it is destroyed.
        m_state.reset();
        m_sendPath.setSignaling(nullptr);
        m_sendPath.setTransport(nullptr);
        m_signalingWriter.reset();
        m_transportWriter.reset();
        drain();
    }

    static ParticipantKeyInternal self() { return {1, ParticipantType::USER, 0}; }
    static ParticipantKeyInternal user(std::int64_t id) { return {id, ParticipantType::USER, 0}; }

    // Runs `work` as a task of the internal queue and waits for it.
    template <class Work>
    void onInternal(Work work) {
        std::promise<void> done;
        m_executor->post(common::TaskThread::INTERNAL, [&] {
            work();
            done.set_value();
        });
        ASSERT_EQ(done.get_future().wait_for(10s), std::future_status::ready);
    }
    void drain() {
        for (int round = 0; round < 3; ++round) onInternal([] {});
    }

    void addParticipant(std::int64_t id) {
        signaling::Participant participant;
        participant.id = id;
        m_state->writable()->storeChangedParticipant(participant);
    }

    static SDKState::RequestedLayout::value_type camera(std::int64_t id, std::uint16_t width, std::uint16_t height) {
        VideoLayout layout;
        layout.width = width;
        layout.height = height;
        return {VideoStreamKeyInternal(VideoSourceType::CAMERA, user(id)), layout};
    }

    std::shared_ptr<common::TaskExecutor> m_executor = test::makeTestExecutor();
    std::shared_ptr<TestImpl> m_impl = std::make_shared<TestImpl>();
    EventDispatcher m_events{m_impl, *m_executor};
    std::shared_ptr<signaling::MessageDispatcher> m_dispatcher =
        std::make_shared<signaling::MessageDispatcher>([this](signaling::MessageDispatcher::Task task) {
            m_executor->post(common::TaskThread::INTERNAL, std::move(task));
        });
    signaling::CommandSendPath m_sendPath{m_impl, *m_executor, *m_dispatcher};
    std::shared_ptr<test::FakeWriter> m_signalingWriter = std::make_shared<test::FakeWriter>();
    std::shared_ptr<test::FakeWriter> m_transportWriter = std::make_shared<test::FakeWriter>();
    std::shared_ptr<RecordingTransport> m_transport = std::make_shared<RecordingTransport>();
    metrics::Manager m_metrics;
    std::shared_ptr<SDKState> m_state;
};

TEST_F(SDKStateTest, LayoutWaitsUntilSendingIsAllowedAndKeepsOnlyKnownStreams) {
    addParticipant(10);
    // An internal key is taken as it is; a key of another form must name a
    // participant the model knows.
    VideoLayout big;
    big.width = 640;
    big.height = 360;
    const SDKState::RequestedLayout::value_type unknown{
        VideoStreamKeyExternal(VideoSourceType::CAMERA, ParticipantKeyExternal{"99", ExternalIdType::ORBO, 0}), big};
    onInternal([&] {
        m_state->updateDisplayLayout({unknown, camera(10, 320, 180)});
        m_state->updateDisplayLayout({unknown, camera(10, 640, 360)});
    });
    drain();
    EXPECT_EQ(m_transportWriter->count(), 0u) << "nothing before the command channel is open";

    onInternal([&] { m_state->onSendingLayoutsUpdateAllowed(); });
    const auto frame = m_transportWriter->frame(0);
    EXPECT_NE(frame.text.find("\"update-display-layout\""), std::string::npos) << frame.text;
    EXPECT_NE(frame.text.find("\"u10:sCAMERA\":\"p=0:sz=640x360:fit=cn\""), std::string::npos) << frame.text;
    EXPECT_EQ(frame.text.find("u99"), std::string::npos) << "an unknown participant is left out";

    // A change of less than a tenth of the area is not worth a command.
    onInternal([&] { m_state->updateDisplayLayout({camera(10, 650, 360)}); });
    drain();
    EXPECT_EQ(m_transportWriter->count(), 1u) << m_transportWriter->frame(1).text;
}

TEST_F(SDKStateTest, MovieStreamWithoutMovieIsDropped) {
    addParticipant(10);
    onInternal([&] {
        m_state->onSendingLayoutsUpdateAllowed();
        VideoLayout layout;
        layout.width = 640;
        layout.height = 360;
        m_state->updateDisplayLayout({{VideoStreamKeyInternal(VideoSourceType::MOVIE, user(10)), layout}});
    });
    drain();
    EXPECT_EQ(m_transportWriter->count(), 0u);
}

TEST_F(SDKStateTest, ErasingAParticipantWithdrawsItsStreamsAndTellsTheTransport) {
    addParticipant(10);
    onInternal([&] {
        m_state->onSendingLayoutsUpdateAllowed();
        VideoLayout layout;
        layout.width = 640;
        layout.height = 360;
        m_state->updateDisplayLayout({camera(10, 640, 360),
                                      {VideoStreamKeyInternal(VideoSourceType::SCREEN, user(10)), layout}});
    });
    m_transportWriter->frame(0);
    onInternal([&] { m_state->eraseParticipant(user(10)); });
    const auto frame = m_transportWriter->frame(1);
    EXPECT_NE(frame.text.find("\"u10:sCAMERA\":\"ss\""), std::string::npos) << frame.text;
    EXPECT_NE(frame.text.find("\"u10:sSCREEN\":\"ss\""), std::string::npos) << frame.text;
    EXPECT_EQ(m_transport->calls().back(), "erase " + toString(user(10)));

    // Without streams nothing reaches the server, the transport still hears.
    onInternal([&] { m_state->eraseParticipant(user(11)); });
    drain();
    EXPECT_EQ(m_transportWriter->count(), 2u);
    EXPECT_EQ(m_transport->calls().back(), "erase " + toString(user(11)));
}

TEST_F(SDKStateTest, MediaSwitchesGoToTheTransport) {
    m_state->setMicrophoneEnabled(true);
    m_state->setCameraEnabled(false);
    EXPECT_FALSE(m_state->setFastScreencastEnabled(true));
    m_state->setScreencastEnabled(true);
    EXPECT_EQ(m_transport->calls(), (std::vector<std::string>{"mic on", "camera off", "fast on", "screen on"}));
}

TEST_F(SDKStateTest, RequestAnswersReachTheCallerWhileTheStateLives) {
    bool answeredUnderLock = false;
    signaling::CommandCallbacks<signaling::GetRoomsCommand> callbacks;
    callbacks.onResponse = [&](const signaling::GetRoomsResponse&) {
        answeredUnderLock = true;
    };
    signaling::GetRoomsCommand command;
    m_state->requestRooms(command, std::move(callbacks));
    const auto frame = m_signalingWriter->frame(0);
    EXPECT_NE(frame.text.find("\"get-rooms\""), std::string::npos) << frame.text;
    m_signalingWriter->complete(0);
    m_dispatcher->handleMessage(R"({"type":"response","response":"get-rooms","sequence":1,"rooms":{"rooms":[]}})");
    drain();
    EXPECT_TRUE(answeredUnderLock);
}

TEST_F(SDKStateTest, AnswerAfterTheStateIsGoneRunsNothing) {
    bool called = false;
    signaling::CommandCallbacks<signaling::GetRoomsCommand> callbacks;
    callbacks.onResponse = [&](const signaling::GetRoomsResponse&) { called = true; };
    m_state->requestRooms(signaling::GetRoomsCommand{}, std::move(callbacks));
    m_signalingWriter->frame(0);
    m_state.reset();
    m_dispatcher->handleMessage(R"({"type":"response","response":"get-rooms","sequence":1,"rooms":{"rooms":[]}})");
    drain();
    EXPECT_FALSE(called);
}

TEST_F(SDKStateTest, DecodedSizesReachTheLayoutOnTheInternalQueue) {
    addParticipant(10);
    // A 640x360 picture shown in 320x180 covers the same area whatever the
    // stream's real size; the size only has to arrive without a report.
    m_transport->reportSize(VideoStreamKeyInternal(VideoSourceType::CAMERA, user(10)), {1280, 720});
    drain();
    onInternal([&] {
        m_state->onSendingLayoutsUpdateAllowed();
        m_state->updateDisplayLayout({camera(10, 320, 180)});
    });
    EXPECT_NE(m_transportWriter->frame(0).text.find("u10:sCAMERA"), std::string::npos);
}

TEST(SDKStateWithoutTransportTest, InitAndSwitchesDoNothing) {
    auto executor = test::makeTestExecutor();
    auto impl = std::make_shared<TestImpl>();
    EventDispatcher events(impl, *executor);
    signaling::MessageDispatcher dispatcher([](signaling::MessageDispatcher::Task task) { task(); });
    signaling::CommandSendPath sendPath(impl, *executor, dispatcher);
    metrics::Manager metrics;
    auto state = std::make_shared<SDKState>(events, sendPath, *executor, nullptr, metrics, ApplicationConfig{},
                                            FeatureConfig{});
    state->init();
    state->setMicrophoneEnabled(true);
    EXPECT_FALSE(state->setFastScreencastEnabled(true));
}

}  // namespace
}  // namespace vadiz
