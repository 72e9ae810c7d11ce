// Commands out, answers back: numbering, the frame's text, the write outcome,
// the answer by sequence number, and each way a command can end.

#include "vadiz/signaling/command_send_path.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "../events/event_test_support.h"
#include "../common/fake_command_writer.h"
#include "../common/log_capture.h"

namespace vadiz::signaling {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace std::chrono_literals;

constexpr auto kWait = 10s;

struct TestOwner : ImplBase {};

using test::FakeWriter;

class CommandSendPathTest : public ::testing::Test {
protected:
  ~CommandSendPathTest() override {
    drain();
    m_owner.reset();
  }

  // Returns once every task posted on the internal queue so far has run.
  void drain() {
    for (int round = 0; round < 3; ++round) {  // callbacks post further tasks
      std::promise<void> done;
      auto future = done.get_future();
      m_executor->post(common::TaskThread::INTERNAL, [&done] { done.set_value(); });
      ASSERT_EQ(future.wait_for(kWait), std::future_status::ready);
    }
  }
  void receive(const std::string& text) {
    m_dispatcher->handleMessage(text);
    drain();
  }
  void note(std::string line) {
    std::lock_guard lock(m_mutex);
    m_journal.push_back(std::move(line));
  }
  std::vector<std::string> journal() {
    std::lock_guard lock(m_mutex);
    return m_journal;
  }
  template <class Command>
  CommandCallbacks<Command> callbacks() {
    CommandCallbacks<Command> result;
    result.onSent = [this](bool written) { note(written ? "sent" : "not sent"); };
    result.onResponse = [this](const typename CommandCallbacks<Command>::ResponseType& response) {
      note("response " + std::to_string(response.sequence.value_or(-1)));
    };
    result.onError = [this](const Error& error) { note("error " + error.error); };
    return result;
  }
  static GetWaitingHallCommand waitingHall() {
    GetWaitingHallCommand command;
    command.count = 50;
    return command;
  }
  template <class T>
  static bool broken(std::future<T>& future) {
    if (future.wait_for(kWait) != std::future_status::ready) return false;
    try {
      future.get();
    } catch (const std::future_error& e) {
      return e.code() == std::future_errc::broken_promise;
    } catch (...) {
    }
    return false;
  }
  template <class T>
  static std::optional<bool> value(std::future<T>& future) {
    if (future.wait_for(kWait) != std::future_status::ready) return std::nullopt;
    return future.get();
  }

  test::LogCapture m_log;
  std::shared_ptr<common::TaskExecutor> m_executor = test::makeTestExecutor();
  std::shared_ptr<TestOwner> m_owner = std::make_shared<TestOwner>();
  std::shared_ptr<MessageDispatcher> m_dispatcher = std::make_shared<MessageDispatcher>(
      [executor = m_executor.get()](MessageDispatcher::Task task) {
        executor->post(common::TaskThread::INTERNAL, std::move(task));
      });
  CommandSendPath m_sendPath{m_owner, *m_executor, *m_dispatcher};
  std::shared_ptr<FakeWriter> m_signaling = std::make_shared<FakeWriter>();
  std::shared_ptr<FakeWriter> m_transport = std::make_shared<FakeWriter>();
  std::mutex m_mutex;
  std::vector<std::string> m_journal;
};

TEST_F(CommandSendPathTest, NumbersEachCommandAndWritesItCompactly) {
  m_sendPath.setSignaling(m_signaling);
  auto command = waitingHall();
  command.command = "wrong";
  command.sequence = 77;
  m_sendPath.sendAsync(command, {}, 5s);
  m_sendPath.sendAsync(waitingHall(), {});

  const auto first = m_signaling->frame(0);
  EXPECT_EQ(first.text, R"({"command":"get-waiting-hall","sequence":1,"count":50})");
  EXPECT_EQ(first.description, "'get-waiting-hall' command (seq: 1)");
  EXPECT_EQ(first.timeout, std::optional<std::chrono::nanoseconds>(5s));
  EXPECT_EQ(m_signaling->frame(1).text, R"({"command":"get-waiting-hall","sequence":2,"count":50})");
  EXPECT_EQ(m_signaling->frame(1).timeout, std::nullopt);
  EXPECT_THAT(m_log.lines(), Contains("info: Serializing 'get-waiting-hall' command (seq: 1)"));

  drain();
  m_dispatcher->reset();
  m_sendPath.sendAsync(waitingHall(), {});
  EXPECT_EQ(m_signaling->frame(2).text, R"({"command":"get-waiting-hall","sequence":1,"count":50})");
}

TEST_F(CommandSendPathTest, WrittenCommandGetsItsResponse) {
  m_sendPath.setSignaling(m_signaling);
  auto futures = m_sendPath.sendAsync(waitingHall(), callbacks<GetWaitingHallCommand>());
  m_signaling->frame(0);
  m_signaling->complete(0);
  EXPECT_EQ(value(futures.sent), true);

  receive(R"({"type":"response","response":"get-waiting-hall","sequence":1,"hasMore":false,"totalCount":3})");
  EXPECT_EQ(value(futures.answered), true);
  EXPECT_THAT(journal(), ElementsAre("sent", "response 1"));
  EXPECT_THAT(m_log.lines(), Contains("debug: Calling 'get-waiting-hall' response (seq: 1) receive internal callback"));
  EXPECT_THAT(m_log.lines(), Contains("debug: Calling 'get-waiting-hall' command (seq: 1) send internal callback"));

  // A number is answered once.
  receive(R"({"type":"response","response":"get-waiting-hall","sequence":1,"hasMore":false,"totalCount":3})");
  EXPECT_THAT(journal(), ElementsAre("sent", "response 1"));
}

TEST_F(CommandSendPathTest, AnswersWithoutCallbacksStillSettleTheFutures) {
  m_sendPath.setSignaling(m_signaling);
  auto answered = m_sendPath.sendAsync(waitingHall(), {});
  auto failed = m_sendPath.sendAsync(waitingHall(), {});
  m_signaling->frame(1);
  m_signaling->complete(0);
  m_signaling->complete(1);
  receive(R"({"type":"response","response":"get-waiting-hall","sequence":1,"hasMore":true,"totalCount":1})");
  receive(R"({"type":"error","error":"gen.badRequest","sequence":2})");
  EXPECT_EQ(value(answered.sent), true);
  EXPECT_EQ(value(answered.answered), true);
  EXPECT_EQ(value(failed.answered), false);
}

TEST_F(CommandSendPathTest, ErrorAnswerGoesToOnError) {
  m_sendPath.setSignaling(m_signaling);
  auto futures = m_sendPath.sendAsync(waitingHall(), callbacks<GetWaitingHallCommand>());
  m_signaling->frame(0);
  receive(R"({"type":"error","error":"conversation-ended","sequence":1})");
  EXPECT_EQ(value(futures.answered), false);
  EXPECT_THAT(journal(), ElementsAre("error conversation-ended"));
  EXPECT_THAT(m_log.lines(), Contains("debug: Calling 'conversation-ended' error (seq: 1) receive internal callback"));
}

TEST_F(CommandSendPathTest, FailedWriteDropsTheWaitingCommand) {
  std::vector<std::string> standing;
  m_dispatcher->subscribe<GetWaitingHallResponse>(
      std::make_shared<MessageDispatcher::MessageHandler<GetWaitingHallResponse>>(
          [](MessageDispatcher::Task task) { task(); },
          [this](const GetWaitingHallResponse&) { note("standing"); }));
  m_sendPath.setSignaling(m_signaling);
  auto futures = m_sendPath.sendAsync(waitingHall(), callbacks<GetWaitingHallCommand>());
  m_signaling->frame(0);
  m_signaling->fail(0);
  EXPECT_EQ(value(futures.sent), false);
  EXPECT_TRUE(broken(futures.answered));

  receive(R"({"type":"response","response":"get-waiting-hall","sequence":1,"hasMore":false,"totalCount":0})");
  EXPECT_THAT(journal(), ElementsAre("not sent", "standing"));
}

TEST_F(CommandSendPathTest, WithoutAWriterNothingIsCalledAndBothFuturesBreak) {
  struct Case {
    bool updateLayout;
    std::string line;
  };
  for (const Case& c : {Case{false, "error: Sending 'get-waiting-hall' command (seq: 1) failed: signaling not initialized"},
                        Case{true, "error: Sending 'update-display-layout' command (seq: 2) failed: transport not initialized"}}) {
    SCOPED_TRACE(c.line);
    auto futures = c.updateLayout
                       ? m_sendPath.sendAsync(UpdateDisplayLayoutCommand{}, callbacks<UpdateDisplayLayoutCommand>())
                       : m_sendPath.sendAsync(waitingHall(), callbacks<GetWaitingHallCommand>());
    EXPECT_TRUE(broken(futures.sent));
    EXPECT_TRUE(broken(futures.answered));
    EXPECT_THAT(m_log.lines(), Contains(c.line));
  }
  drain();
  EXPECT_THAT(journal(), IsEmpty());
}

TEST_F(CommandSendPathTest, DataChannelCommandsGoToTheTransportWithoutTimeLimit) {
  m_sendPath.setSignaling(m_signaling);
  m_sendPath.setTransport(m_transport);
  UpdateDisplayLayoutCommand command;
  command.layouts["stream-1"] = "layout";
  auto futures = m_sendPath.sendAsync(command, callbacks<UpdateDisplayLayoutCommand>(), 5s);
  const auto frame = m_transport->frame(0);
  EXPECT_EQ(frame.text.rfind(R"({"command":"update-display-layout","sequence":1)", 0), 0u) << frame.text;
  EXPECT_EQ(frame.timeout, std::nullopt);
  m_transport->complete(0);
  EXPECT_EQ(value(futures.sent), true);
  EXPECT_EQ(m_signaling->count(), 0u);
}

TEST_F(CommandSendPathTest, ResponseOfAnotherClassBreaksTheAnswer) {
  m_sendPath.setSignaling(m_signaling);
  auto futures = m_sendPath.sendAsync(waitingHall(), callbacks<GetWaitingHallCommand>());
  m_signaling->frame(0);
  receive(R"({"type":"response","response":"get-rooms","sequence":1})");
  EXPECT_TRUE(broken(futures.answered));
  EXPECT_THAT(journal(), IsEmpty());
}

TEST_F(CommandSendPathTest, ResetDropsWaitingCommandsUnanswered) {
  m_sendPath.setSignaling(m_signaling);
  auto futures = m_sendPath.sendAsync(waitingHall(), callbacks<GetWaitingHallCommand>());
  m_signaling->frame(0);
  drain();
  m_dispatcher->reset();
  EXPECT_TRUE(broken(futures.answered));
  receive(R"({"type":"response","response":"get-waiting-hall","sequence":1,"hasMore":false,"totalCount":0})");
  EXPECT_THAT(journal(), IsEmpty());
}

TEST_F(CommandSendPathTest, ThrowingCallbacksAreLoggedAndStoredInTheFutures) {
  m_sendPath.setSignaling(m_signaling);
  CommandCallbacks<GetWaitingHallCommand> throwing;
  throwing.onSent = [](bool) { throw std::runtime_error("sent boom"); };
  throwing.onResponse = [](const GetWaitingHallResponse&) { throw std::runtime_error("answer boom"); };
  auto futures = m_sendPath.sendAsync(waitingHall(), std::move(throwing));
  auto next = m_sendPath.sendAsync(waitingHall(), callbacks<GetWaitingHallCommand>());
  m_signaling->frame(1);
  m_signaling->complete(0);
  m_signaling->complete(1);
  receive(R"({"type":"response","response":"get-waiting-hall","sequence":1,"hasMore":false,"totalCount":0})");

  ASSERT_EQ(futures.sent.wait_for(kWait), std::future_status::ready);
  EXPECT_THROW(futures.sent.get(), std::runtime_error);
  ASSERT_EQ(futures.answered.wait_for(kWait), std::future_status::ready);
  EXPECT_THROW(futures.answered.get(), std::runtime_error);
  EXPECT_EQ(value(next.sent), true);
  EXPECT_THAT(m_log.lines(), Contains("error: On 'get-waiting-hall' command (seq: 1) send internal callback: sent boom"));
  EXPECT_THAT(m_log.lines(),
              Contains("error: On 'get-waiting-hall' response (seq: 1) receive internal callback: answer boom"));
}

TEST_F(CommandSendPathTest, NothingRunsOnceTheOwnerIsGone) {
  m_sendPath.setSignaling(m_signaling);
  // Hold the queue so the send task runs after the owner has gone.
  std::promise<void> release;
  auto released = release.get_future().share();
  m_executor->post(common::TaskThread::INTERNAL, [released] { released.wait_for(kWait); });
  auto futures = m_sendPath.sendAsync(waitingHall(), callbacks<GetWaitingHallCommand>());
  m_owner.reset();
  release.set_value();
  EXPECT_TRUE(broken(futures.sent));
  EXPECT_TRUE(broken(futures.answered));
  EXPECT_EQ(m_signaling->count(), 0u);
  EXPECT_THAT(journal(), IsEmpty());
}

TEST_F(CommandSendPathTest, CommandsFromManyThreadsGetDistinctNumbers) {
  m_sendPath.setSignaling(m_signaling);
  constexpr int kThreads = 4;
  constexpr int kEach = 25;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([this] {
      for (int i = 0; i < kEach; ++i) m_sendPath.sendAsync(waitingHall(), {});
    });
  }
  for (auto& thread : threads) thread.join();
  // Numbered in the order the queue runs them, so frames leave in sequence order.
  for (int i = 0; i < kThreads * kEach; ++i) {
    EXPECT_EQ(m_signaling->frame(i).description, fmt::format("'get-waiting-hall' command (seq: {})", i + 1));
  }
}

}  // namespace
}  // namespace vadiz::signaling
