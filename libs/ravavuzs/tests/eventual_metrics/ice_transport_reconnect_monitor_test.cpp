// The ICE transport reconnect monitor as a scenario: ICE state changes, data
// channel hand-overs and suspensions in, IceTransportReconnectStats events out
// through a real event dispatcher.

#include "vadiz/eventual_metrics/ice_transport_reconnect_monitor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "../events/event_test_support.h"
#include "api/peer_connection_interface.h"

namespace vadiz {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using Pc = webrtc::PeerConnectionInterface;

// A data channel whose state the test sets; counted like the engine's.
class FakeDataChannel : public webrtc::DataChannelInterface {
public:
  static rtc::scoped_refptr<FakeDataChannel> create(DataState state) {
    return rtc::scoped_refptr<FakeDataChannel>(new FakeDataChannel(state));
  }

  void AddRef() const override { m_refs.fetch_add(1); }
  rtc::RefCountReleaseStatus Release() const override {
    if (m_refs.fetch_sub(1) == 1) {
      delete this;
      return rtc::RefCountReleaseStatus::kDroppedLastRef;
    }
    return rtc::RefCountReleaseStatus::kOtherRefsRemained;
  }

  DataState state() const override { return m_state; }
  void setState(DataState state) { m_state = state; }

private:
  explicit FakeDataChannel(DataState state) : m_state(state) {}
  ~FakeDataChannel() override = default;

  mutable std::atomic<int> m_refs{0};
  DataState m_state;
};

struct Owner : ImplBase {};

// One step of a scenario.
struct Step {
  enum Kind { Ice, OpenChannel, ClosedChannel, CloseChannel, ResetChannel, Suspend, Resume };
  Kind kind;
  int iceState = 0;
};

Step ice(int state) {
  return Step{Step::Ice, state};
}
const Step kOpenChannel{Step::OpenChannel};
const Step kClosedChannel{Step::ClosedChannel};
const Step kCloseChannel{Step::CloseChannel};
const Step kResetChannel{Step::ResetChannel};
const Step kSuspend{Step::Suspend};
const Step kResume{Step::Resume};

struct ScenarioCase {
  std::string name;
  std::vector<Step> steps;
  std::vector<int> reconnectStates;
};

// Test names already tell the case; print just the name.
void PrintTo(const ScenarioCase& c, std::ostream* os) {
  *os << c.name;
}

class IceTransportReconnectMonitorTest : public ::testing::TestWithParam<ScenarioCase> {
protected:
  void SetUp() override {
    m_executor = test::makeTestExecutor();
    m_owner = std::make_shared<Owner>();
    m_dispatcher = std::make_unique<EventDispatcher>(m_owner, *m_executor);
    // Delivered at once, on the monitor's thread, so the order is exact.
    m_dispatcher->subscribe<events::IceTransportReconnectStats>(
        common::TaskThread::IMMEDIATE,
        [this](const events::IceTransportReconnectStats& event) { m_events.push_back(event.reconnectState); });
    m_monitor = std::make_unique<IceTransportReconnectMonitor>(*m_dispatcher);
  }

  void TearDown() override {
    m_suspensions.clear();
    m_monitor.reset();
    m_dispatcher.reset();
  }

  void run(const std::vector<Step>& steps) {
    for (const auto& step : steps) {
      switch (step.kind) {
        case Step::Ice:
          m_monitor->onIceConnectionChange(step.iceState);
          break;
        case Step::OpenChannel:
          m_channel = FakeDataChannel::create(webrtc::DataChannelInterface::kOpen);
          m_monitor->setDataChannel(m_channel);
          break;
        case Step::ClosedChannel:
          m_channel = FakeDataChannel::create(webrtc::DataChannelInterface::kClosed);
          m_monitor->setDataChannel(m_channel);
          break;
        case Step::CloseChannel:
          m_channel->setState(webrtc::DataChannelInterface::kClosed);
          break;
        case Step::ResetChannel:
          m_monitor->resetDataChannel();
          break;
        case Step::Suspend:
          m_suspensions.push_back(std::make_unique<IceTransportReconnectMonitor::Suspension>(*m_monitor));
          break;
        case Step::Resume:
          m_suspensions.pop_back();
          break;
      }
    }
  }

  std::shared_ptr<common::TaskExecutor> m_executor;
  std::shared_ptr<Owner> m_owner;
  std::unique_ptr<EventDispatcher> m_dispatcher;
  std::unique_ptr<IceTransportReconnectMonitor> m_monitor;
  rtc::scoped_refptr<FakeDataChannel> m_channel;
  std::vector<std::unique_ptr<IceTransportReconnectMonitor::Suspension>> m_suspensions;
  std::vector<int> m_events;
};

TEST_P(IceTransportReconnectMonitorTest, RaisesOneEventPerDropOutAndRecovery) {
  run(GetParam().steps);
  EXPECT_EQ(m_events, GetParam().reconnectStates);
}

constexpr int kNew = Pc::kIceConnectionNew;
constexpr int kChecking = Pc::kIceConnectionChecking;
constexpr int kConnected = Pc::kIceConnectionConnected;
constexpr int kCompleted = Pc::kIceConnectionCompleted;
constexpr int kFailed = Pc::kIceConnectionFailed;
constexpr int kDisconnected = Pc::kIceConnectionDisconnected;
constexpr int kClosed = Pc::kIceConnectionClosed;

INSTANTIATE_TEST_SUITE_P(
    Scenarios, IceTransportReconnectMonitorTest,
    ::testing::Values(
        ScenarioCase{"DisconnectedThenConnected", {ice(kDisconnected), ice(kConnected)}, {2, 1}},
        ScenarioCase{"ConnectedWithoutDropOut", {ice(kNew), ice(kChecking), ice(kConnected), ice(kCompleted)}, {}},
        ScenarioCase{"DisconnectedTwice", {ice(kDisconnected), ice(kDisconnected), ice(kConnected)}, {2, 2, 1}},
        ScenarioCase{"CompletedDoesNotCountAsBack",
                     {ice(kDisconnected), ice(kCompleted), ice(kConnected), ice(kConnected)},
                     {2, 1}},
        ScenarioCase{"OtherStatesAreIgnored",
                     {ice(kNew), ice(kChecking), ice(kFailed), ice(kClosed), ice(Pc::kIceConnectionMax), ice(-1)},
                     {}},
        ScenarioCase{"DisconnectedWithOpenChannel", {kOpenChannel, ice(kDisconnected), ice(kConnected)}, {2, 1}},
        ScenarioCase{"DisconnectedWithClosedChannel", {kClosedChannel, ice(kDisconnected), ice(kConnected)}, {}},
        ScenarioCase{"ChannelClosingOnTheWay",
                     {kOpenChannel, ice(kConnected), kCloseChannel, ice(kDisconnected), ice(kConnected)},
                     {}},
        ScenarioCase{"EarlierDropOutStillPendingBehindAClosedChannel",
                     {ice(kDisconnected), kClosedChannel, ice(kDisconnected), ice(kConnected)},
                     {2, 1}},
        ScenarioCase{"ResetChannelNoLongerMutes",
                     {kClosedChannel, ice(kDisconnected), kResetChannel, ice(kDisconnected), ice(kConnected)},
                     {2, 1}},
        ScenarioCase{"NewPeerChannelReplacesTheClosedOne",
                     {kClosedChannel, kOpenChannel, ice(kDisconnected), ice(kConnected)},
                     {2, 1}},
        ScenarioCase{"SuspendedWhileClosingAPeer",
                     {kSuspend, ice(kDisconnected), ice(kClosed), ice(kNew), ice(kConnected), kResume},
                     {}},
        ScenarioCase{"DropOutBeforeSuspensionRecoversAfterIt",
                     {ice(kDisconnected), kSuspend, ice(kConnected), ice(kDisconnected), kResume, ice(kConnected)},
                     {2, 1}},
        ScenarioCase{"ActiveAgainAfterSuspension",
                     {kSuspend, ice(kDisconnected), kResume, ice(kDisconnected), ice(kConnected)},
                     {2, 1}},
        ScenarioCase{"AnySuspensionEndingTurnsTheMonitorBackOn",
                     {kSuspend, kSuspend, kResume, ice(kDisconnected), kResume, ice(kDisconnected), ice(kConnected)},
                     {2, 2, 1}}),
    [](const auto& info) { return info.param.name; });

TEST(IceTransportReconnectMonitorLifetimeTest, DropsItsChannelReferenceOnReset) {
  auto executor = test::makeTestExecutor();
  auto owner = std::make_shared<Owner>();
  EventDispatcher dispatcher(owner, *executor);
  IceTransportReconnectMonitor monitor(dispatcher);

  struct Counted : webrtc::DataChannelInterface {
    explicit Counted(bool& destroyed) : destroyed(destroyed) {}
    ~Counted() override { destroyed = true; }
    void AddRef() const override { ++refs; }
    rtc::RefCountReleaseStatus Release() const override {
      if (--refs == 0) {
        delete this;
        return rtc::RefCountReleaseStatus::kDroppedLastRef;
      }
      return rtc::RefCountReleaseStatus::kOtherRefsRemained;
    }
    DataState state() const override { return kOpen; }
    bool& destroyed;
    mutable int refs = 0;
  };
  bool destroyed = false;
  monitor.setDataChannel(rtc::scoped_refptr<webrtc::DataChannelInterface>(new Counted(destroyed)));
  EXPECT_FALSE(destroyed);
  monitor.resetDataChannel();
  EXPECT_TRUE(destroyed);
}

}  // namespace
}  // namespace vadiz
