// Delivery of call events through the call core's dispatcher, over a real
// executor whose queues run on real threads.

#include "vadiz/events/call_event_dispatcher.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "event_test_support.h"
#include "std_utils/trace_tag.h"

namespace vadiz {
namespace {

using common::TaskThread;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr auto kWait = std::chrono::seconds(20);

struct Owner : ImplBase {};

// A gate that holds a queue until the test opens it, so that tasks can be
// queued behind it deterministically.
class Gate {
public:
  void open() {
    {
      std::lock_guard lock(m_mutex);
      m_open = true;
    }
    m_cv.notify_all();
  }
  bool waitOpen() {
    std::unique_lock lock(m_mutex);
    return m_cv.wait_for(lock, kWait, [this] { return m_open; });
  }

private:
  std::mutex m_mutex;
  std::condition_variable m_cv;
  bool m_open = false;
};

class EventDispatcherTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_previousLogger = spdlog::default_logger();
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(m_log);
    sink->set_pattern("%l|%v");
    auto logger = std::make_shared<spdlog::logger>("events-test", sink);
    logger->set_level(spdlog::level::trace);
    spdlog::set_default_logger(logger);

    m_executor = test::makeTestExecutor();
    m_owner = std::make_shared<Owner>();
    m_dispatcher = std::make_unique<EventDispatcher>(m_owner, *m_executor);
  }

  void TearDown() override {
    drain(TaskThread::INTERNAL);
    drain(TaskThread::EXTERNAL);
    m_dispatcher.reset();
    m_executor.reset();
    spdlog::set_default_logger(m_previousLogger);
  }

  // Waits until every task queued so far on `thread` has run.
  void drain(TaskThread thread) {
    auto done = std::make_shared<std::promise<void>>();
    auto future = done->get_future();
    m_executor->post(thread, [done] { done->set_value(); });
    ASSERT_EQ(future.wait_for(kWait), std::future_status::ready) << "queue did not drain";
  }

  // Holds `thread` until the returned gate is opened.
  std::shared_ptr<Gate> block(TaskThread thread) {
    auto gate = std::make_shared<Gate>();
    auto started = std::make_shared<std::promise<void>>();
    auto future = started->get_future();
    m_executor->post(thread, [gate, started] {
      started->set_value();
      gate->waitOpen();
    });
    EXPECT_EQ(future.wait_for(kWait), std::future_status::ready);
    return gate;
  }

  // Log lines written so far; callers synchronise with the writers first.
  std::vector<std::string> logLines() {
    std::vector<std::string> lines;
    std::istringstream in(m_log.str());
    for (std::string line; std::getline(in, line);) {
      lines.push_back(line);
    }
    return lines;
  }

  std::ostringstream m_log;
  std::shared_ptr<spdlog::logger> m_previousLogger;
  std::shared_ptr<common::TaskExecutor> m_executor;
  std::shared_ptr<Owner> m_owner;
  std::unique_ptr<EventDispatcher> m_dispatcher;
};

TEST_F(EventDispatcherTest, EventWithoutSubscribersRunsAndLogsNothing) {
  auto event = std::make_shared<events::ChatMessage>();
  std::weak_ptr<events::ChatMessage> watch = event;

  m_dispatcher->dispatch(std::move(event));

  EXPECT_TRUE(watch.expired()) << "nobody should keep the record";
  drain(TaskThread::INTERNAL);
  drain(TaskThread::EXTERNAL);
  EXPECT_THAT(logLines(), IsEmpty());
}

TEST_F(EventDispatcherTest, ExternalSubscribersRunInSubscriptionOrderEachAfterItsDebugLine) {
  m_dispatcher->subscribe<events::EndOfCall>(TaskThread::EXTERNAL,
                                             [](const events::EndOfCall& e) { spdlog::info("first {}", e.reason); });
  m_dispatcher->subscribe<events::EndOfCall>(TaskThread::EXTERNAL,
                                             [](const events::EndOfCall& e) { spdlog::info("second {}", e.reason); });

  m_dispatcher->dispatch(std::make_shared<events::EndOfCall>(events::EndOfCall{7, std::nullopt}));
  drain(TaskThread::EXTERNAL);

  EXPECT_THAT(logLines(), ElementsAre("debug|Calling 'vadiz::events::EndOfCall' external callback", "info|first 7",
                                      "debug|Calling 'vadiz::events::EndOfCall' external callback", "info|second 7"));
}

TEST_F(EventDispatcherTest, ThrowingCallbackIsLoggedAndLaterEventsStillArrive) {
  std::vector<std::string> received;
  std::vector<std::string> bystander;
  m_dispatcher->subscribe<events::ChatMessage>(TaskThread::EXTERNAL, [&](const events::ChatMessage& e) {
    if (e.text == "bad") {
      throw std::runtime_error("chat exploded");
    }
    received.push_back(e.text);
  });
  m_dispatcher->subscribe<events::ChatMessage>(TaskThread::EXTERNAL,
                                               [&](const events::ChatMessage& e) { bystander.push_back(e.text); });

  auto chat = [](std::string text) {
    auto e = std::make_shared<events::ChatMessage>();
    e->text = std::move(text);
    return e;
  };
  m_dispatcher->dispatch(chat("bad"));
  m_dispatcher->dispatch(chat("good"));
  drain(TaskThread::EXTERNAL);

  EXPECT_THAT(received, ElementsAre("good"));
  EXPECT_THAT(bystander, ElementsAre("bad", "good"));
  const auto lines = logLines();
  EXPECT_EQ(
      std::count(lines.begin(), lines.end(), "error|On 'vadiz::events::ChatMessage' external callback: chat exploded"),
      1);
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("error|"); }), 1);
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("trace|"); }), 0)
      << "a plain exception carries no call stack";
}

TEST_F(EventDispatcherTest, CallStackOfAThrowingCallbackGoesToTraceLevel) {
  m_dispatcher->subscribe<events::QRCodeLinkFailure>(TaskThread::INTERNAL, [](const events::QRCodeLinkFailure&) {
    std_utils::throwWithStackTrace(std::logic_error("traced failure"));
  });

  m_dispatcher->dispatch(std::make_shared<events::QRCodeLinkFailure>());
  drain(TaskThread::INTERNAL);

  const auto lines = logLines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "debug|Calling 'vadiz::events::QRCodeLinkFailure' internal callback");
  EXPECT_EQ(lines[1], "error|On 'vadiz::events::QRCodeLinkFailure' internal callback: traced failure");
  EXPECT_THAT(lines[2], ::testing::StartsWith("trace|"));
}

TEST_F(EventDispatcherTest, QueuedCallbacksSkipTheCallOnceTheOwnerIsGone) {
  std::atomic<int> calls{0};
  m_dispatcher->subscribe<events::SpeakerChanged>(TaskThread::EXTERNAL,
                                                  [&](const events::SpeakerChanged&) { ++calls; });

  auto gate = block(TaskThread::EXTERNAL);
  m_dispatcher->dispatch(std::make_shared<events::SpeakerChanged>());
  m_owner.reset();
  gate->open();
  drain(TaskThread::EXTERNAL);

  EXPECT_EQ(calls.load(), 0);
  EXPECT_THAT(logLines(), ElementsAre("debug|Calling 'vadiz::events::SpeakerChanged' external callback"));

  // Events raised after the owner has gone behave the same.
  m_dispatcher->dispatch(std::make_shared<events::SpeakerChanged>());
  drain(TaskThread::EXTERNAL);
  EXPECT_EQ(calls.load(), 0);
  EXPECT_EQ(logLines().size(), 2u);
}

TEST_F(EventDispatcherTest, QueuedCallbackOutlivesItsDispatcher) {
  std::promise<std::string> got;
  m_dispatcher->subscribe<events::CallConnected>(
      TaskThread::EXTERNAL, [&](const events::CallConnected& e) { got.set_value(e.conversationId); });

  auto gate = block(TaskThread::EXTERNAL);
  m_dispatcher->dispatch(std::make_shared<events::CallConnected>(events::CallConnected{"conv-1"}));
  m_dispatcher.reset();
  gate->open();

  auto future = got.get_future();
  ASSERT_EQ(future.wait_for(kWait), std::future_status::ready);
  EXPECT_EQ(future.get(), "conv-1");
}

TEST_F(EventDispatcherTest, InternalAndExternalSubscribersShareOneRecordAndMayRunTogether) {
  std::mutex mutex;
  std::condition_variable cv;
  std::vector<const events::TargetTopologyChanged*> seen;
  int inside = 0;
  bool bothInside = false;

  // Each callback waits until the other one has entered, which only ends
  // well when the two queues run them at the same time.
  auto callback = [&](const events::TargetTopologyChanged& e) {
    std::unique_lock lock(mutex);
    seen.push_back(&e);
    ++inside;
    cv.notify_all();
    if (cv.wait_for(lock, kWait, [&] { return inside == 2; })) {
      bothInside = true;
    }
  };
  m_dispatcher->subscribe<events::TargetTopologyChanged>(TaskThread::INTERNAL, callback);
  m_dispatcher->subscribe<events::TargetTopologyChanged>(TaskThread::EXTERNAL, callback);

  auto event = std::make_shared<events::TargetTopologyChanged>(events::TargetTopologyChanged{2});
  const auto* address = event.get();
  m_dispatcher->dispatch(std::move(event));
  drain(TaskThread::INTERNAL);
  drain(TaskThread::EXTERNAL);

  EXPECT_THAT(seen, ElementsAre(address, address));
  EXPECT_TRUE(bothInside);
}

TEST_F(EventDispatcherTest, ImmediateSubscriberRunsInsideDispatchOnTheRaisingThread) {
  std::thread::id ranOn;
  bool ran = false;
  m_dispatcher->subscribe<events::IncomingAccepted>(TaskThread::IMMEDIATE, [&](const events::IncomingAccepted&) {
    ranOn = std::this_thread::get_id();
    ran = true;
  });

  m_dispatcher->dispatch(std::make_shared<events::IncomingAccepted>());

  EXPECT_TRUE(ran);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  EXPECT_THAT(logLines(), ElementsAre("debug|Calling 'vadiz::events::IncomingAccepted' immediate callback"));
}

TEST_F(EventDispatcherTest, ImmediateCallbackThatThrowsDoesNotEscapeDispatch) {
  int after = 0;
  m_dispatcher->subscribe<events::HandLowered>(
      TaskThread::IMMEDIATE, [](const events::HandLowered& e) { throw std::invalid_argument(e.conversationId); });
  m_dispatcher->subscribe<events::HandLowered>(TaskThread::IMMEDIATE, [&](const events::HandLowered&) { ++after; });

  EXPECT_NO_THROW(m_dispatcher->dispatch(std::make_shared<events::HandLowered>(events::HandLowered{"c"})));
  EXPECT_EQ(after, 1);
  EXPECT_THAT(logLines(), ::testing::Contains("error|On 'vadiz::events::HandLowered' immediate callback: c"));
}

TEST_F(EventDispatcherTest, SubscriptionWithAnUnknownThreadRunsNothing) {
  std::atomic<int> calls{0};
  m_dispatcher->subscribe<events::CameraStateChanged>(static_cast<TaskThread>(3),
                                                      [&](const events::CameraStateChanged&) { ++calls; });

  m_dispatcher->dispatch(std::make_shared<events::CameraStateChanged>());
  drain(TaskThread::INTERNAL);
  drain(TaskThread::EXTERNAL);

  EXPECT_EQ(calls.load(), 0);
  EXPECT_THAT(logLines(), IsEmpty());
}

TEST_F(EventDispatcherTest, SubscriptionWithEmptyCallbackIsHarmless) {
  m_dispatcher->subscribe<events::CameraStateChanged>(TaskThread::EXTERNAL, {});

  m_dispatcher->dispatch(std::make_shared<events::CameraStateChanged>());
  drain(TaskThread::EXTERNAL);

  EXPECT_THAT(logLines(), ElementsAre("debug|Calling 'vadiz::events::CameraStateChanged' external callback"));
}

TEST_F(EventDispatcherTest, EventsFromEachRaisingThreadArriveInRaisingOrder) {
  constexpr int kThreads = 4;
  constexpr int kPerThread = 500;
  std::vector<std::vector<std::int64_t>> seen(kThreads);
  // Runs serially on the internal queue, so needs no lock of its own.
  m_dispatcher->subscribe<events::DirectTransportReconnect>(
      TaskThread::INTERNAL, [&](const events::DirectTransportReconnect& e) {
        seen[static_cast<std::size_t>(e.peerCount / kPerThread)].push_back(e.peerCount % kPerThread);
      });

  std::vector<std::thread> raisers;
  for (int t = 0; t < kThreads; ++t) {
    raisers.emplace_back([this, t] {
      for (int i = 0; i < kPerThread; ++i) {
        auto e = std::make_shared<events::DirectTransportReconnect>();
        e->peerCount = t * kPerThread + i;
        m_dispatcher->dispatch(std::move(e));
      }
    });
  }
  for (auto& raiser : raisers) {
    raiser.join();
  }
  drain(TaskThread::INTERNAL);

  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(kPerThread));
    EXPECT_TRUE(std::is_sorted(seen[t].begin(), seen[t].end())) << "raiser " << t;
  }
}

TEST_F(EventDispatcherTest, SubscribingWhileOthersRaiseIsSafe) {
  // Thousands of immediate callbacks; their debug lines would only bloat the log.
  spdlog::default_logger()->set_level(spdlog::level::info);
  std::atomic<bool> stop{false};
  std::atomic<int> delivered{0};
  std::thread raiser([&] {
    while (!stop.load()) {
      m_dispatcher->dispatch(std::make_shared<events::MicrophoneStateChanged>());
    }
  });
  for (int i = 0; i < 50; ++i) {
    m_dispatcher->subscribe<events::MicrophoneStateChanged>(
        TaskThread::IMMEDIATE, [&](const events::MicrophoneStateChanged&) { ++delivered; });
  }
  // Once every subscription is in, one more event must reach all of them.
  stop = true;
  raiser.join();
  const int before = delivered.load();
  m_dispatcher->dispatch(std::make_shared<events::MicrophoneStateChanged>());
  EXPECT_EQ(delivered.load() - before, 50);
}

}  // namespace
}  // namespace vadiz
