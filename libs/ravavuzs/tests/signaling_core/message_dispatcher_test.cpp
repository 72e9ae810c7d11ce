// Messages in, handlers called out: parsing, routing by sequence then wire
// name, the highest stamp, and what is dropped.

#include "vadiz/signaling/message_dispatcher.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <set>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "../common/log_capture.h"
#include "vadiz/meta/compact_json.h"
#include "vadiz/signaling/commands.h"
#include "vadiz/signaling/errors.h"
#include "vadiz/signaling/responses.h"

namespace vadiz::signaling {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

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

const MessageDispatcher::Executor kInline = [](MessageDispatcher::Task task) { task(); };

class MessageDispatcherTest : public ::testing::Test {
protected:
  // Each handler appends "<who>:<wire name>" to the journal.
  template <class T>
  std::shared_ptr<MessageDispatcher::MessageHandler<T>> subscriber(std::string who) {
    return std::make_shared<MessageDispatcher::MessageHandler<T>>(
        kInline, [this, who](const T& message) { m_journal.push_back(who + ":" + wireNameOf(message)); });
  }
  template <class T>
  std::unique_ptr<MessageDispatcher::TypedSequencedMessageHandler<T>> command(std::string who) {
    return std::make_unique<MessageDispatcher::TypedSequencedMessageHandler<T>>(
        kInline, [this, who](const T& message) { m_journal.push_back(who + " ok:" + wireNameOf(message)); },
        [this, who](const Error& error) { m_journal.push_back(who + " failed:" + error.error); });
  }
  static std::string wireNameOf(const Message& message) {
    if (const auto* n = dynamic_cast<const Notification*>(&message)) return n->notification;
    if (const auto* r = dynamic_cast<const Response*>(&message)) return r->response;
    if (const auto* e = dynamic_cast<const Error*>(&message)) return e->error;
    return "?";
  }
  void receive(const std::string& text) {
    m_dispatcher->handleMessage(text);
    m_queue.runAll();
  }

  test::LogCapture m_log;
  ManualQueue m_queue;
  std::shared_ptr<MessageDispatcher> m_dispatcher = std::make_shared<MessageDispatcher>(m_queue.executor());
  std::vector<std::string> m_journal;
};

TEST_F(MessageDispatcherTest, ParsingWaitsForTheQueue) {
  m_dispatcher->subscribe(MessageCategory::Notification, "ping", subscriber<Notification>("sub"));
  m_dispatcher->handleMessage(R"({"type":"notification","notification":"ping"})");
  EXPECT_THAT(m_journal, IsEmpty());
  EXPECT_EQ(m_queue.size(), 1U);
  m_queue.runAll();
  EXPECT_THAT(m_journal, ElementsAre("sub:ping"));
  EXPECT_THAT(m_log.lines(), ElementsAre("info: Parsing message", "info: Deserialized generic notification",
                                         "debug: Calling 'ping' notification receive internal callback"));
}

TEST_F(MessageDispatcherTest, AnswerGoesToItsCommandOnceThenToTheWireNameSubscriber) {
  m_dispatcher->subscribe<NoCall>(subscriber<NoCall>("sub"));
  ASSERT_TRUE(m_dispatcher->addSequencedHandler(5, command<Response>("cmd5")));
  EXPECT_FALSE(m_dispatcher->addSequencedHandler(5, command<Response>("again")));

  receive(R"({"type":"error","error":"no-call","sequence":5})");
  EXPECT_THAT(m_journal, ElementsAre("cmd5 failed:no-call", "sub:no-call"));
  EXPECT_THAT(m_log.lines(), ElementsAre("info: Parsing message", "info: Deserialized 'no-call' error",
                                         "debug: Calling 'no-call' error (seq: 5) receive internal callback"));

  m_journal.clear();
  receive(R"({"type":"error","error":"no-call","sequence":5})");  // the command is already answered
  EXPECT_THAT(m_journal, ElementsAre("sub:no-call"));
}

TEST_F(MessageDispatcherTest, ResponseCompletesItsCommand) {
  m_dispatcher->addSequencedHandler(1, command<Response>("cmd1"));
  m_dispatcher->addSequencedHandler(2, command<Response>("cmd2"));
  receive(R"({"type":"response","response":"made-up","sequence":2})");
  receive(R"({"type":"response","response":"made-up","sequence":"1"})");  // not a number: answers nothing
  receive(R"({"type":"response","response":"made-up"})");
  EXPECT_THAT(m_journal, ElementsAre("cmd2 ok:made-up"));
  EXPECT_TRUE(m_dispatcher->removeSequencedHandler(1));
  EXPECT_FALSE(m_dispatcher->removeSequencedHandler(2));
}

TEST_F(MessageDispatcherTest, AnswerOfAnotherClassFailsTheCommand) {
  m_dispatcher->addSequencedHandler(3, command<ObsoleteClient>("cmd3"));
  receive(R"({"type":"response","response":"made-up","sequence":3})");
  EXPECT_THAT(m_journal, ElementsAre("cmd3 failed:made-up"));
}

TEST_F(MessageDispatcherTest, NotificationsRouteByWireNameOnly) {
  m_dispatcher->subscribe(MessageCategory::Notification, "a", subscriber<Notification>("A"));
  m_dispatcher->subscribe(MessageCategory::Response, "b", subscriber<Response>("B"));
  m_dispatcher->addSequencedHandler(4, command<Response>("cmd4"));
  receive(R"({"type":"notification","notification":"b","sequence":4})");  // no handler: dropped silently
  receive(R"({"type":"notification","notification":"a","sequence":4})");
  receive(R"({"type":"response","response":"a"})");
  EXPECT_THAT(m_journal, ElementsAre("A:a"));
  for (const auto& line : m_log.lines()) EXPECT_EQ(line.rfind("error", 0), std::string::npos) << line;
}

TEST_F(MessageDispatcherTest, SubscriberOfAClassIgnoresTheGenericClassUnderItsName) {
  m_dispatcher->subscribe(MessageCategory::Error, "custom", subscriber<NoCall>("sub"));
  receive(R"({"type":"error","error":"custom"})");
  EXPECT_THAT(m_journal, IsEmpty());
}

TEST_F(MessageDispatcherTest, BadTextIsLoggedAndDropped) {
  struct Case {
    std::string text;
    std::string line;
  };
  for (const Case& c : {
           Case{"", "error: On message parse: The document is empty. (offset 0)"},
           Case{R"({"type":"error","error":"no-call")",
                "error: On message parse: Missing a comma or '}' after an object member. (offset 33)"},
           Case{"[" + std::string(300, '['),
                "error: On message parse: JSON nested deeper than 128 levels (offset 128)"},
           Case{"17", "error: On message parse: rapidjson internal assertion failure: IsObject()"},
           Case{R"({"type":"command","command":"x"})",
                "error: On message deserialization: 'command' message type is not supported"},
           Case{R"({"type":"Response","response":"x"})",
                "error: On message deserialization: 'Response' message type is not supported"},
           Case{R"({"error":"no-call","sequence":5})",
                "error: On message deserialization: JSON Parsing failed - provided NVP (type) not found"},
           Case{R"({"type":"error","sequence":5})",
                "error: On message deserialization: JSON Parsing failed - provided NVP (error) not found"},
           Case{R"({"type":"error","error":5})",
                "error: On message deserialization: rapidjson internal assertion failure: IsString()"},
           Case{R"([{"type":"error","error":"no-call"}])",
                "error: On message deserialization: JSON Parsing failed - provided NVP (type) not found"},
       }) {
    m_log.clear();
    m_dispatcher->addSequencedHandler(5, command<Response>("cmd5"));
    receive(c.text);
    std::vector<std::string> lines;  // stack traces are checked on their own below
    for (const auto& line : m_log.lines()) {
      if (line.rfind("trace: ", 0) != 0) lines.push_back(line);
    }
    EXPECT_THAT(lines, ElementsAre("info: Parsing message", c.line)) << c.text;
  }
  EXPECT_THAT(m_journal, IsEmpty());
}

TEST_F(MessageDispatcherTest, UnsupportedTypeIsLoggedWithItsStackTraceAndKeepsTheStamp) {
  receive(R"({"type":"notification","notification":"x","stamp":4})");
  m_log.clear();
  receive(R"({"type":"bogus","stamp":40})");
  const auto lines = m_log.lines();
  ASSERT_EQ(lines.size(), 3U);
  EXPECT_EQ(lines[1], "error: On message deserialization: 'bogus' message type is not supported");
  EXPECT_EQ(lines[2].rfind("trace: ", 0), 0U) << lines[2];
  EXPECT_EQ(m_dispatcher->highestStamp(), 4);
}

TEST_F(MessageDispatcherTest, ThrowingSubscriberIsLoggedAndTheQueueGoesOn) {
  m_dispatcher->subscribe(MessageCategory::Notification, "x",
                          std::make_shared<MessageDispatcher::MessageHandler<Notification>>(
                              kInline, [](const Notification&) { throw std::runtime_error("boom"); }));
  m_dispatcher->subscribe(MessageCategory::Notification, "y", subscriber<Notification>("sub"));
  receive(R"({"type":"notification","notification":"x"})");
  receive(R"({"type":"notification","notification":"y"})");
  EXPECT_THAT(m_log.lines(), Contains("error: On 'x' notification receive internal callback: boom"));
  EXPECT_THAT(m_journal, ElementsAre("sub:y"));
}

TEST_F(MessageDispatcherTest, UnreadableOptionalsDoNotDropAKnownClass) {
  m_dispatcher->subscribe<ObsoleteClient>(subscriber<ObsoleteClient>("sub"));
  receive(R"({"type":"error","error":"gen.obsoleteClient","stamp":3,"message":["not","text"]})");
  receive(R"({"type":"error","error":"gen.obsoleteClient","sequence":{"a":1}})");
  EXPECT_THAT(m_journal, ElementsAre("sub:gen.obsoleteClient", "sub:gen.obsoleteClient"));
}

class CountResponse : public DeserializableResponse<CountResponse> {
public:
  std::int64_t count = 0;
};
void loadJson(meta::JsonInputArchive& ar, CountResponse& m) {
  loadJson(ar, static_cast<Response&>(m));
  meta::readField(ar, "count", m.count);
}

TEST_F(MessageDispatcherTest, FailureInsideAKnownClassIsLoggedWithItsName) {
  MessageDeserializerRegistry registry;
  registry.add<CountResponse>("count");
  {
    meta::JsonTextReader reader(R"({"type":"response","response":"count","count":[]})");
    EXPECT_EQ(MessageDispatcher::deserialize(registry, reader.archive()), nullptr);
  }
  {
    meta::JsonTextReader reader(R"({"type":"response","response":"count","count":2})");
    const auto message = MessageDispatcher::deserialize(registry, reader.archive());
    ASSERT_NE(dynamic_cast<const CountResponse*>(message.get()), nullptr);
    EXPECT_EQ(static_cast<const CountResponse&>(*message).count, 2);
  }
  EXPECT_THAT(m_log.lines(), ElementsAre("error: On 'count' response deserialization: "
                                         "rapidjson internal assertion failure: data_.f.flags & kInt64Flag",
                                         "info: Deserialized 'count' response"));
}

TEST_F(MessageDispatcherTest, HighestStampOnlyRisesUntilReset) {
  EXPECT_EQ(m_dispatcher->highestStamp(), 0);
  receive(R"({"type":"notification","notification":"x","stamp":-3})");
  EXPECT_EQ(m_dispatcher->highestStamp(), 0);  // a negative stamp never lowers it
  for (const char* stamp : {"5", "9", "3", "\"100\"", "-4", "9.5"}) {
    receive(std::string(R"({"type":"notification","notification":"x","stamp":)") + stamp + "}");
  }
  EXPECT_EQ(m_dispatcher->highestStamp(), 9);
  // A dropped message raises nothing.
  receive(R"({"type":"nope","stamp":50})");
  EXPECT_EQ(m_dispatcher->highestStamp(), 9);
  m_dispatcher->reset();
  EXPECT_EQ(m_dispatcher->highestStamp(), 0);
  EXPECT_EQ(m_dispatcher->nextSequence(), 1);
}

TEST_F(MessageDispatcherTest, UnsupportedTypeOfARoutedMessageIsLogged) {
  auto message = std::make_shared<Notification>();
  message->type = "bogus";
  message->stamp = 77;
  m_dispatcher->handleSubMessage(message);
  m_dispatcher->handleSubMessage(nullptr);
  m_queue.runAll();
  EXPECT_THAT(m_log.lines(), ElementsAre("error: On message handle: 'bogus' message type is not supported"));
  EXPECT_EQ(m_dispatcher->highestStamp(), 77);  // dropped, yet its stamp counts
}

TEST_F(MessageDispatcherTest, SubMessagesAreRoutedLikeReceivedOnes) {
  m_dispatcher->subscribe<ConversationEnded>(subscriber<ConversationEnded>("end"));
  auto ended = std::make_shared<ConversationEnded>();
  ended->type = "error";
  ended->error = "conversation-ended";
  ended->stamp = 12;
  m_dispatcher->handleSubMessage(ended);
  EXPECT_THAT(m_journal, IsEmpty());
  m_queue.runAll();
  EXPECT_THAT(m_journal, ElementsAre("end:conversation-ended"));
  EXPECT_EQ(m_dispatcher->highestStamp(), 12);
}

TEST_F(MessageDispatcherTest, QueuedWorkOfAGoneDispatcherDoesNothing) {
  m_dispatcher->subscribe(MessageCategory::Notification, "x", subscriber<Notification>("sub"));
  m_dispatcher->handleMessage(R"({"type":"notification","notification":"x"})");
  m_dispatcher->handleSubMessage(std::make_shared<Notification>());
  m_dispatcher.reset();
  m_queue.runAll();
  EXPECT_THAT(m_journal, IsEmpty());
  EXPECT_THAT(m_log.lines(), IsEmpty());
}

TEST(MessageDispatcherThreadsTest, StampsFromManyThreadsKeepTheHighest) {
  auto dispatcher = std::make_shared<MessageDispatcher>(kInline);
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([dispatcher, t] {
      for (int i = 0; i < 500; ++i) {
        auto message = std::make_shared<Notification>();
        message->type = "notification";
        message->stamp = i * 6 + t;
        dispatcher->routeMessage(message);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(dispatcher->highestStamp(), 499 * 6 + 5);
}

TEST(MessageDispatcherThreadsTest, EachCommandIsAnsweredExactlyOnceUnderRaces) {
  auto dispatcher = std::make_shared<MessageDispatcher>(kInline);
  constexpr int kCommands = 400;
  std::atomic<int> answered{0};
  std::thread sender([&] {
    for (int s = 0; s < kCommands; ++s) {
      dispatcher->addSequencedHandler(
          s, std::make_unique<MessageDispatcher::TypedSequencedMessageHandler<Response>>(
                 kInline, [&](const Response&) { ++answered; }, [](const Error&) { ADD_FAILURE(); }));
    }
  });
  std::vector<std::thread> receivers;
  for (int r = 0; r < 3; ++r) {
    receivers.emplace_back([&] {
      // Every receiver answers every command; only the first answer counts.
      for (int pass = 0; pass < 50 && answered.load() < kCommands; ++pass) {
        for (int s = 0; s < kCommands; ++s) {
          auto response = std::make_shared<Response>();
          response->type = "response";
          response->sequence = s;
          dispatcher->routeMessage(response);
        }
        std::this_thread::yield();
      }
    });
  }
  sender.join();
  for (auto& receiver : receivers) receiver.join();
  // Commands installed after the receivers finished stay pending; answer them now.
  for (int s = 0; s < kCommands; ++s) {
    auto response = std::make_shared<Response>();
    response->type = "response";
    response->sequence = s;
    dispatcher->routeMessage(response);
  }
  EXPECT_EQ(answered.load(), kCommands);
}

// ---- commands out, answers back --------------------------------------------------

// Writes `command` through the dispatcher and reads the text back into a copy.
template <class Command>
std::string sendAndReadBack(MessageDispatcher& dispatcher, Command command, bool* readsBackEqual) {
  const auto text = dispatcher.serializeCommand(command, Command::kWireName);
  if (!text) return "not written";
  meta::JsonTextReader reader(*text);
  Command copy;
  loadJson(reader.archive(), copy);
  *readsBackEqual = copy == command;
  return *text;
}

TEST_F(MessageDispatcherTest, CommandsAreNumberedFromOneAndWrittenCompactlyEnvelopeFirst) {
  HangupCommand hangup;
  hangup.reason = HangupReason::HUNGUP;
  RequestASRCommand asrWithout;
  RequestASRCommand asrWith;
  asrWith.start = true;
  RequestASRCommand2 asrAlways;
  struct Case {
    std::function<std::string(bool*)> send;
    std::string text;
  };
  for (const Case& c : {
           Case{[&](bool* eq) { return sendAndReadBack(*m_dispatcher, PutHandsDownCommand{}, eq); },
                R"({"command":"put-hands-down","sequence":1})"},
           Case{[&](bool* eq) { return sendAndReadBack(*m_dispatcher, RemoveWHParticipants{}, eq); },
                R"({"command":"remove-wh-participants","sequence":2})"},
           Case{[&](bool* eq) { return sendAndReadBack(*m_dispatcher, hangup, eq); },
                R"({"command":"hangup","sequence":3,"reason":"HUNGUP"})"},
           Case{[&](bool* eq) { return sendAndReadBack(*m_dispatcher, asrWithout, eq); },
                R"({"command":"request-asr","sequence":4})"},
           Case{[&](bool* eq) { return sendAndReadBack(*m_dispatcher, asrWith, eq); },
                R"({"command":"request-asr","sequence":5,"start":true})"},
           Case{[&](bool* eq) { return sendAndReadBack(*m_dispatcher, asrAlways, eq); },
                R"({"command":"request-asr","sequence":6,"start":false})"},
       }) {
    bool readsBackEqual = false;
    EXPECT_EQ(c.send(&readsBackEqual), c.text);
    EXPECT_TRUE(readsBackEqual) << c.text;
  }
  EXPECT_THAT(m_log.lines(), Contains("info: Serializing 'hangup' command (seq: 3)"));

  // A new connection starts the numbers again and forgets what was pending.
  m_dispatcher->addSequencedHandler(6, command<Response>("cmd6"));
  m_dispatcher->reset();
  EXPECT_FALSE(m_dispatcher->removeSequencedHandler(6));
  EXPECT_EQ(m_dispatcher->nextSequence(), 1);
}

TEST_F(MessageDispatcherTest, ACommandThatCannotBeWrittenIsLoggedAndStillUsesItsNumber) {
  TransmitDataCommand data;
  data.data = JsonValue(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(m_dispatcher->serializeCommand(data, "transmit-data"), std::nullopt);
  EXPECT_EQ(data.sequence, 1);
  EXPECT_THAT(m_log.lines(),
              Contains("error: On 'transmit-data' command (seq: 1) serialization: "
                       "JSON writing failed - number is not finite"));
  PutHandsDownCommand next;
  EXPECT_EQ(m_dispatcher->serializeCommand(next, "put-hands-down"), R"({"command":"put-hands-down","sequence":2})");
}

// The round trip of a call: commands go out numbered, their answers come back
// in any key order and find them by sequence number alone.
TEST_F(MessageDispatcherTest, AnswersReachTheirCommandsBySequenceNumber) {
  m_dispatcher->subscribe<ConversationEnded>(subscriber<ConversationEnded>("ended"));
  m_dispatcher->subscribe<InvalidRequest>(subscriber<InvalidRequest>("invalid"));
  std::string explanation;
  const auto send = [&](auto commandRecord, auto handler) {
    ASSERT_TRUE(m_dispatcher->serializeCommand(commandRecord, decltype(commandRecord)::kWireName));
    ASSERT_TRUE(m_dispatcher->addSequencedHandler(commandRecord.sequence, std::move(handler)));
  };
  send(HangupCommand{}, command<HangupResponse>("hangup#1"));
  send(PutHandsDownCommand{}, std::make_unique<MessageDispatcher::TypedSequencedMessageHandler<PutHandsDownResponse>>(
                                  kInline, [this](const PutHandsDownResponse&) { m_journal.push_back("hands#2 ok"); },
                                  [this, &explanation](const Error& error) {
                                    m_journal.push_back("hands#2 failed:" + error.error);
                                    explanation = error.message.value_or("");
                                  }));
  send(RequestASRCommand2{}, command<RequestASRResponse>("asr#3"));

  receive(R"({"sequence":1,"response":"hangup","type":"response"})");
  receive(R"({"type":"error","error":"invalid-request","sequence":2,"message":"hands are down already"})");
  receive(R"({"type":"response","response":"request-asr","sequence":3.0})");  // answers nothing
  receive(R"({"type":"error","error":"conversation-ended"})");                // the server's own account
  EXPECT_THAT(m_journal, ElementsAre("hangup#1 ok:hangup", "hands#2 failed:invalid-request", "invalid:invalid-request",
                                     "ended:conversation-ended"));
  EXPECT_EQ(explanation, "hands are down already");
  EXPECT_TRUE(m_dispatcher->removeSequencedHandler(3)) << "the request-asr command still waits";
}

TEST(MessageDispatcherThreadsTest, CommandsFromManyThreadsGetDistinctIncreasingNumbers) {
  auto dispatcher = std::make_shared<MessageDispatcher>(kInline);
  constexpr int kThreads = 6;
  constexpr int kPerThread = 500;
  std::vector<std::vector<std::int64_t>> taken(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&dispatcher, &mine = taken[t]] {
      for (int i = 0; i < kPerThread; ++i) mine.push_back(dispatcher->nextSequence());
    });
  }
  for (auto& thread : threads) thread.join();
  std::set<std::int64_t> all;
  for (const auto& mine : taken) {
    EXPECT_TRUE(std::is_sorted(mine.begin(), mine.end()));
    all.insert(mine.begin(), mine.end());
  }
  ASSERT_EQ(all.size(), static_cast<std::size_t>(kThreads * kPerThread));
  EXPECT_EQ(*all.begin(), 1);
  EXPECT_EQ(*all.rbegin(), kThreads * kPerThread);
}

}  // namespace
}  // namespace vadiz::signaling
