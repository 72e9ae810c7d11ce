// Binary messages in, records out to the subscribers of their type id: on
// the dispatcher's queue or at once, several subscribers per id, and what is
// dropped.

#include "vadiz/transport/message_dispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "msgpack_writer.h"
#include "test_support/log_capture.h"
#include "vadiz/transport/messages.h"

namespace vadiz::transport {
namespace {

using testing::Pack;

// The dispatcher's queue: tasks wait until the test runs them.
class ManualQueue {
public:
  MessageDispatcher::Executor executor() {
    return [this](MessageDispatcher::Task task) { m_tasks.push_back(std::move(task)); };
  }
  std::size_t size() const { return m_tasks.size(); }
  void runAll() {
    while (!m_tasks.empty()) {
      auto task = std::move(m_tasks.front());
      m_tasks.pop_front();
      task();
    }
  }

private:
  std::deque<MessageDispatcher::Task> m_tasks;
};

class BinaryMessageDispatcherTest : public ::testing::Test {
protected:
  BinaryMessageDispatcherTest() {
    m_dispatcher->subscribe<SpeakerChanged>(
        [this](const SpeakerChanged& m) { m_journal.push_back("state:speaker " + std::to_string(m.speaker)); });
    m_dispatcher->subscribe<IDMappings>([this](const IDMappings& m) {
      m_journal.push_back("state:mappings " + std::to_string(m.composite2compactIDs.size()));
    });
    m_dispatcher->subscribe<IDMappings>([this](const IDMappings& m) {
      m_journal.push_back("transport:mappings " + std::to_string(m.composite2compactIDs.size()));
    });
  }

  test_support::LogCapture m_log{spdlog::level::debug};
  ManualQueue m_queue;
  std::shared_ptr<MessageDispatcher> m_dispatcher = std::make_shared<MessageDispatcher>(m_queue.executor());
  std::vector<std::string> m_journal;
};

TEST_F(BinaryMessageDispatcherTest, QueuedMessagesReachEverySubscriberOfTheirType) {
  m_dispatcher->handleMessage(Pack().u(3).u(7).bytes(), false);
  m_dispatcher->handleMessage(Pack().u(1).map(1).str("u1").u(1).bytes(), false);
  EXPECT_TRUE(m_journal.empty());
  EXPECT_EQ(m_queue.size(), 2u);

  m_queue.runAll();
  EXPECT_EQ(m_journal, (std::vector<std::string>{"state:speaker 7", "state:mappings 1", "transport:mappings 1"}));
  EXPECT_EQ(m_log.count("Parsing binary message"), 2u);
}

TEST_F(BinaryMessageDispatcherTest, ImmediateMessagesRunOnTheCallingThread) {
  m_dispatcher->handleMessage(Pack().u(3).u(9).bytes(), true);
  EXPECT_EQ(m_queue.size(), 0u);
  EXPECT_EQ(m_journal, (std::vector<std::string>{"state:speaker 9"}));
}

TEST_F(BinaryMessageDispatcherTest, TypesWithoutSubscribersAreDroppedSilently) {
  m_dispatcher->handleMessage(Pack().u(7).map(0).bytes(), true);  // ParticipantSourcesUpdate
  m_dispatcher->handleMessage(Pack().u(99).bytes(), true);        // unknown id
  EXPECT_TRUE(m_journal.empty());
  for (const auto& line : m_log.lines()) EXPECT_LT(line.level, spdlog::level::warn) << line.text;
}

TEST_F(BinaryMessageDispatcherTest, BadBodiesAndBadRecordsAreLoggedAndDropped) {
  m_dispatcher->handleMessage(Pack().u(3).raw({0xc1}).bytes(), true);
  m_dispatcher->handleMessage(Pack().u(3).raw({0xdd, 0xff, 0xff, 0xff, 0xff}).bytes(), true);
  m_dispatcher->handleMessage(Pack().u(3).bytes(), true);
  m_dispatcher->handleMessage(Pack().u(3).u(7).bytes(), true);
  EXPECT_EQ(m_journal, (std::vector<std::string>{"state:speaker 7"}));
  EXPECT_TRUE(m_log.contains(spdlog::level::err, "On binary message parse: value 1 at offset 1: invalid byte at offset 1"))
      << ::testing::PrintToString(m_log.texts());
  EXPECT_TRUE(m_log.contains(spdlog::level::err, "On binary message parse: value 1 at offset 1 is cut short (6 bytes)"))
      << ::testing::PrintToString(m_log.texts());
  EXPECT_TRUE(m_log.contains(spdlog::level::err,
                             "On 'SpeakerChanged' binary message deserialization: 'speaker' field not found"));
}

TEST_F(BinaryMessageDispatcherTest, AThrowingSubscriberDoesNotStopTheOthers) {
  m_dispatcher->subscribe<SpeakerChanged>([](const SpeakerChanged&) { throw std::runtime_error("busy"); });
  m_dispatcher->subscribe(SpeakerChanged::kTypeId, [this](const Message& m) {
    m_journal.push_back("generic:" + std::to_string(m.type));
  });
  m_dispatcher->handleMessage(Pack().u(3).u(7).bytes(), true);
  EXPECT_EQ(m_journal, (std::vector<std::string>{"state:speaker 7", "generic:3"}));
  EXPECT_TRUE(m_log.contains(spdlog::level::err, "On 'SpeakerChanged' binary message handling: busy"));
}

TEST_F(BinaryMessageDispatcherTest, QueuedWorkIsDroppedOnceTheDispatcherIsGone) {
  m_dispatcher->handleMessage(Pack().u(3).u(7).bytes(), false);
  m_dispatcher.reset();
  m_queue.runAll();
  EXPECT_TRUE(m_journal.empty());
}

// A real queue thread fed from several data-channel threads at once.
class WorkerQueue {
public:
  WorkerQueue() : m_thread([this] { run(); }) {}
  ~WorkerQueue() {
    {
      std::lock_guard lock(m_mutex);
      m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
  }
  MessageDispatcher::Executor executor() {
    return [this](MessageDispatcher::Task task) {
      {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
      }
      m_changed.notify_all();
    };
  }
  std::thread::id threadId() const { return m_thread.get_id(); }

private:
  void run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
      m_changed.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
      if (m_tasks.empty()) return;
      auto task = std::move(m_tasks.front());
      m_tasks.pop_front();
      lock.unlock();
      task();
      lock.lock();
    }
  }

  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<MessageDispatcher::Task> m_tasks;
  bool m_stopping = false;
  std::thread m_thread;
};

TEST(BinaryMessageDispatcherThreadsTest, MessagesFromManyThreadsAllArriveOnTheQueue) {
  constexpr int kThreads = 4;
  constexpr int kPerThread = 250;
  WorkerQueue queue;
  auto dispatcher = std::make_shared<MessageDispatcher>(queue.executor());

  std::mutex mutex;
  std::condition_variable done;
  int received = 0;
  long long sum = 0;
  bool onQueueThread = true;
  dispatcher->subscribe<SpeakerChanged>([&](const SpeakerChanged& m) {
    std::lock_guard lock(mutex);
    onQueueThread = onQueueThread && std::this_thread::get_id() == queue.threadId();
    ++received;
    sum += m.speaker;
    done.notify_all();
  });

  std::vector<std::thread> senders;
  for (int t = 0; t < kThreads; ++t) {
    senders.emplace_back([&dispatcher, t] {
      for (int i = 0; i < kPerThread; ++i) {
        dispatcher->handleMessage(Pack().u(3).u(static_cast<std::uint64_t>(t * kPerThread + i)).bytes(), false);
      }
    });
  }
  for (auto& sender : senders) sender.join();

  std::unique_lock lock(mutex);
  ASSERT_TRUE(done.wait_for(lock, std::chrono::seconds(30), [&] { return received == kThreads * kPerThread; }));
  const long long n = kThreads * kPerThread;
  EXPECT_EQ(sum, n * (n - 1) / 2);
  EXPECT_TRUE(onQueueThread);
}

}  // namespace
}  // namespace vadiz::transport
