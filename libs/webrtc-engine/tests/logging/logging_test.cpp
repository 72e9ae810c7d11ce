#include "rtc_base/logging.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "api/audio_codecs/opus/audio_encoder_opus.h"
#include "api/field_trials.h"
#include "recording_sink.h"

namespace {

using logging_test::Line;
using logging_test::LoggingTest;
using logging_test::RecordingSink;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;

// First in the file: gtest runs the tests of a binary in this order, and each
// test run on its own by CTest starts from the defaults as well.
TEST(LoggingDefaultsTest, DebugOutputDefaultsToInfoInDebugBuildsAndNothingElseListens) {
#if defined(NDEBUG)
  EXPECT_EQ(rtc::LogMessage::GetLogToDebug(), rtc::LS_NONE);
#else
  EXPECT_EQ(rtc::LogMessage::GetLogToDebug(), rtc::LS_INFO);
#endif
  EXPECT_EQ(rtc::LogMessage::GetLogToStream(), rtc::LS_NONE);
}

struct LevelCase {
  rtc::LoggingSeverity sinkLevel;
  rtc::LoggingSeverity lineSeverity;
  bool delivered;
};

TEST_F(LoggingTest, SinksGetLinesAtOrAboveTheirLevelWithSeverityAndFileLine) {
  const LevelCase cases[] = {
      {rtc::LS_VERBOSE, rtc::LS_VERBOSE, true}, {rtc::LS_VERBOSE, rtc::LS_ERROR, true},
      {rtc::LS_INFO, rtc::LS_VERBOSE, false},   {rtc::LS_INFO, rtc::LS_INFO, true},
      {rtc::LS_WARNING, rtc::LS_INFO, false},   {rtc::LS_WARNING, rtc::LS_WARNING, true},
      {rtc::LS_ERROR, rtc::LS_WARNING, false},  {rtc::LS_ERROR, rtc::LS_ERROR, true},
      {rtc::LS_NONE, rtc::LS_ERROR, false},     {rtc::LS_VERBOSE, rtc::LS_NONE, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "sink at " << c.sinkLevel << ", line at " << c.lineSeverity);
    RecordingSink sink;
    rtc::LogMessage::AddLogToStream(&sink, c.sinkLevel);
    const int line = __LINE__ + 1;
    RTC_LOG_V(c.lineSeverity) << "value " << 42 << ' ' << std::string("and text");
    rtc::LogMessage::RemoveLogToStream(&sink);
    const auto lines = sink.lines();
    if (!c.delivered) {
      EXPECT_TRUE(lines.empty());
      continue;
    }
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "(logging_test.cpp:" + std::to_string(line) + "): value 42 and text\n");
    EXPECT_EQ(lines[0].severity, c.lineSeverity);
  }
}

TEST_F(LoggingTest, EachSinkFiltersByItsOwnLevel) {
  RecordingSink errorsOnly;
  rtc::LogMessage::AddLogToStream(&sink, rtc::LS_INFO);
  rtc::LogMessage::AddLogToStream(&errorsOnly, rtc::LS_ERROR);
  RTC_LOG(LS_INFO) << "info";
  RTC_LOG(LS_ERROR) << "error";
  rtc::LogMessage::RemoveLogToStream(&errorsOnly);
  EXPECT_EQ(sink.lines().size(), 2u);
  ASSERT_EQ(errorsOnly.lines().size(), 1u);
  EXPECT_THAT(errorsOnly.lines()[0].text, HasSubstr("): error\n"));
}

TEST_F(LoggingTest, MacrosBuildTheLineOnlyWhenSomeoneWantsIt) {
  int evaluated = 0;
  auto count = [&] { return ++evaluated; };
  EXPECT_TRUE(rtc::LogMessage::IsNoop(rtc::LS_ERROR));
  RTC_LOG(LS_ERROR) << count();
  EXPECT_EQ(evaluated, 0);

  rtc::LogMessage::AddLogToStream(&sink, rtc::LS_WARNING);
  EXPECT_TRUE(rtc::LogMessage::IsNoop(rtc::LS_INFO));
  EXPECT_FALSE(rtc::LogMessage::IsNoop(rtc::LS_WARNING));
  EXPECT_FALSE(rtc::LogMessage::IsNoop<rtc::LS_ERROR>());
  EXPECT_TRUE(rtc::LogMessage::IsNoop(rtc::LS_NONE));
  EXPECT_EQ(rtc::LogMessage::GetMinLogSeverity(), rtc::LS_WARNING);
  EXPECT_EQ(rtc::LogMessage::GetLogToStream(&sink), rtc::LS_WARNING);
  RTC_LOG(LS_INFO) << count();
  RTC_LOG_IF(LS_ERROR, false) << count();
  EXPECT_EQ(evaluated, 0);
  RTC_LOG(LS_WARNING) << count();
  RTC_LOG_IF(LS_ERROR, true) << count();
  RTC_LOG_F(LS_ERROR) << "in function";
  EXPECT_EQ(evaluated, 2);

  // Adding it again only moves its level.
  rtc::LogMessage::AddLogToStream(&sink, rtc::LS_VERBOSE);
  EXPECT_EQ(rtc::LogMessage::GetMinLogSeverity(), rtc::LS_VERBOSE);
  RTC_DLOG(LS_VERBOSE) << "debug only";
  rtc::LogMessage::RemoveLogToStream(&sink);
  EXPECT_TRUE(rtc::LogMessage::IsNoop(rtc::LS_ERROR));
  EXPECT_EQ(rtc::LogMessage::GetLogToStream(&sink), rtc::LS_NONE);

  const auto lines = sink.lines();
  ASSERT_EQ(lines.size(), RTC_DLOG_IS_ON ? 4u : 3u);
  EXPECT_THAT(lines[2].text, HasSubstr("): TestBody: in function\n"));
}

TEST_F(LoggingTest, OddCallsAreHarmless) {
  RecordingSink stranger;
  rtc::LogMessage::AddLogToStream(nullptr, rtc::LS_VERBOSE);
  rtc::LogMessage::RemoveLogToStream(nullptr);
  rtc::LogMessage::RemoveLogToStream(&stranger);
  EXPECT_EQ(rtc::LogMessage::GetLogToStream(), rtc::LS_NONE);

  rtc::LogMessage::AddLogToStream(&sink, rtc::LS_VERBOSE);
  // Severities outside the enum are dropped, not delivered as something else.
  RTC_LOG_V(static_cast<rtc::LoggingSeverity>(7)) << "out of range";
  { rtc::LogMessage direct(__FILE__, __LINE__, rtc::LS_NONE); direct.stream() << "severity none"; }
  RTC_LOG(LS_INFO) << "";
  ASSERT_EQ(sink.lines().size(), 1u);
  EXPECT_THAT(sink.lines()[0].text, MatchesRegex("\\(logging_test\\.cpp:[0-9]+\\): \n"));
}

// Overrides only the pure form: the others forward to it.
class PlainSink : public rtc::LogSink {
public:
  using rtc::LogSink::OnLogMessage;
  void OnLogMessage(const std::string& message) override { messages.push_back(message); }
  std::vector<std::string> messages;
};

TEST_F(LoggingTest, OverloadsForwardToTheSimplerForms) {
  PlainSink plain;
  rtc::LogSink& base = plain;
  base.OnLogMessage(absl::string_view("view"));
  base.OnLogMessage(absl::string_view("view and severity"), rtc::LS_INFO);
  base.OnLogMessage(std::string("text and severity"), rtc::LS_INFO);
  base.OnLogMessage(absl::string_view("view"), rtc::LS_INFO, "tag");
  base.OnLogMessage(std::string("text"), rtc::LS_INFO, "tag");
  EXPECT_EQ(plain.messages,
            (std::vector<std::string>{"view", "view and severity", "text and severity", "tag: view", "tag: text"}));

  rtc::LogMessage::AddLogToStream(&plain, rtc::LS_INFO);
  RTC_LOG(LS_INFO) << "plain";
  RTC_LOG_TAG(rtc::LS_INFO, "Tovimo") << "tagged";
  rtc::LogMessage::RemoveLogToStream(&plain);
  ASSERT_EQ(plain.messages.size(), 7u);
  EXPECT_THAT(plain.messages[5], MatchesRegex("\\(logging_test\\.cpp:[0-9]+\\): plain\n"));
  EXPECT_EQ(plain.messages[6], "Tovimo: tagged\n");
}

TEST_F(LoggingTest, LogToDebugWritesToStderrAtItsLevel) {
  rtc::LogMessage::LogToDebug(rtc::LS_WARNING);
  EXPECT_EQ(rtc::LogMessage::GetLogToDebug(), rtc::LS_WARNING);
  testing::internal::CaptureStderr();
  RTC_LOG(LS_INFO) << "too low";
  const int line = __LINE__ + 1;
  RTC_LOG(LS_WARNING) << "to stderr";
  rtc::LogMessage::SetLogToStderr(false);
  EXPECT_TRUE(rtc::LogMessage::IsNoop(rtc::LS_ERROR));
  RTC_LOG(LS_ERROR) << "held back";
  const std::string output = testing::internal::GetCapturedStderr();
  EXPECT_EQ(output, "(logging_test.cpp:" + std::to_string(line) + "): to stderr\n");
}

TEST_F(LoggingTest, TimestampsAndThreadsGoInFront) {
  rtc::LogMessage::AddLogToStream(&sink, rtc::LS_INFO);
  rtc::LogMessage::LogTimestamps(true);
  rtc::LogMessage::LogThreads(true);
  RTC_LOG(LS_INFO) << "stamped";
  rtc::LogMessage::LogTimestamps(false);
  rtc::LogMessage::LogThreads(false);
  RTC_LOG(LS_INFO) << "bare";
  const auto lines = sink.lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_THAT(lines[0].text, MatchesRegex("\\[[0-9]{3,}:[0-9]{3}\\] \\[[0-9]+\\] \\(logging_test\\.cpp:[0-9]+\\): stamped\n"));
  EXPECT_THAT(lines[1].text, MatchesRegex("\\(logging_test\\.cpp:[0-9]+\\): bare\n"));
}

// Removes a sink (itself by default) from inside OnLogMessage.
class RemovingSink : public RecordingSink {
public:
  using RecordingSink::OnLogMessage;
  void OnLogMessage(const std::string& message, rtc::LoggingSeverity severity) override {
    RecordingSink::OnLogMessage(message, severity);
    if (!m_removed) {
      m_removed = true;
      rtc::LogMessage::RemoveLogToStream(target != nullptr ? target : this);
    }
  }
  rtc::LogSink* target = nullptr;

private:
  bool m_removed = false;
};

TEST_F(LoggingTest, ASinkRemovesItselfFromInsideOnLogMessage) {
  RemovingSink remover;
  rtc::LogMessage::AddLogToStream(&remover, rtc::LS_INFO);
  rtc::LogMessage::AddLogToStream(&sink, rtc::LS_INFO);
  RTC_LOG(LS_INFO) << "first";
  RTC_LOG(LS_INFO) << "second";
  EXPECT_EQ(remover.lines().size(), 1u);
  // The sink after it in the list still got both.
  EXPECT_EQ(sink.lines().size(), 2u);
  EXPECT_EQ(rtc::LogMessage::GetLogToStream(&remover), rtc::LS_NONE);
}

TEST_F(LoggingTest, ASinkRemovedByAnotherMidRoundGetsNothingMore) {
  RemovingSink remover;
  auto victim = std::make_unique<RecordingSink>();
  remover.target = victim.get();
  rtc::LogMessage::AddLogToStream(&remover, rtc::LS_INFO);
  rtc::LogMessage::AddLogToStream(victim.get(), rtc::LS_INFO);
  rtc::LogMessage::AddLogToStream(&sink, rtc::LS_INFO);
  RTC_LOG(LS_INFO) << "first";
  // Gone once removed: the facility must not touch it again.
  EXPECT_TRUE(victim->lines().empty());
  victim.reset();
  RTC_LOG(LS_INFO) << "second";
  rtc::LogMessage::RemoveLogToStream(&remover);
  EXPECT_EQ(remover.lines().size(), 2u);
  EXPECT_EQ(sink.lines().size(), 2u);
}

// Logs, throws, or adds a sink from inside OnLogMessage.
class MisbehavingSink : public rtc::LogSink {
public:
  using rtc::LogSink::OnLogMessage;
  void OnLogMessage(const std::string&) override {
    ++calls;
    RTC_LOG(LS_ERROR) << "logged from inside a sink";
    if (toAdd != nullptr) rtc::LogMessage::AddLogToStream(std::exchange(toAdd, nullptr), rtc::LS_INFO);
    throw std::runtime_error("sink failure");
  }
  int calls = 0;
  rtc::LogSink* toAdd = nullptr;
};

TEST_F(LoggingTest, ASinkThatLogsThrowsOrAddsDoesNotDisturbTheOthers) {
  MisbehavingSink misbehaving;
  RecordingSink added;
  misbehaving.toAdd = &added;
  rtc::LogMessage::AddLogToStream(&misbehaving, rtc::LS_INFO);
  rtc::LogMessage::AddLogToStream(&sink, rtc::LS_INFO);
  rtc::LogMessage::LogToDebug(rtc::LS_ERROR);
  testing::internal::CaptureStderr();
  RTC_LOG(LS_INFO) << "one";
  RTC_LOG(LS_INFO) << "two";
  const std::string output = testing::internal::GetCapturedStderr();
  rtc::LogMessage::RemoveLogToStream(&misbehaving);
  rtc::LogMessage::RemoveLogToStream(&added);
  EXPECT_EQ(misbehaving.calls, 2);
  // The nested lines went to the debug output only.
  EXPECT_EQ(sink.lines().size(), 2u);
  EXPECT_THAT(output, HasSubstr("logged from inside a sink"));
  // Added during the first line's round: it starts with the second.
  ASSERT_EQ(added.lines().size(), 1u);
  EXPECT_THAT(added.lines()[0].text, HasSubstr("): two\n"));
}

// Flags any line that arrives after RemoveLogToStream returned.
class GuardedSink : public rtc::LogSink {
public:
  using rtc::LogSink::OnLogMessage;
  void OnLogMessage(const std::string&) override {
    if (removed.load()) lateCalls.fetch_add(1);
    calls.fetch_add(1);
  }
  std::atomic<bool> removed{false};
  std::atomic<int> calls{0};
  static std::atomic<int> lateCalls;
};
std::atomic<int> GuardedSink::lateCalls{0};

TEST_F(LoggingTest, RemovalWhileOtherThreadsLogIsFinal) {
  std::atomic<bool> stop{false};
  std::vector<std::thread> loggers;
  for (int t = 0; t < 4; ++t) {
    loggers.emplace_back([&stop, t] {
      while (!stop.load()) RTC_LOG(LS_WARNING) << "thread " << t;
    });
  }
  int delivered = 0;
  for (int round = 0; round < 1000; ++round) {
    auto guarded = std::make_unique<GuardedSink>();
    rtc::LogMessage::AddLogToStream(guarded.get(), round % 2 ? rtc::LS_WARNING : rtc::LS_VERBOSE);
    // Let each sink see at least one line before it goes.
    while (guarded->calls.load() == 0) std::this_thread::yield();
    rtc::LogMessage::RemoveLogToStream(guarded.get());
    guarded->removed.store(true);
    delivered += guarded->calls.load();
    // Deleted at once: a late call would be a use after free.
  }
  stop.store(true);
  for (auto& thread : loggers) thread.join();
  EXPECT_EQ(GuardedSink::lateCalls.load(), 0);
  EXPECT_GE(delivered, 1000);
  EXPECT_EQ(rtc::LogMessage::GetLogToStream(), rtc::LS_NONE);
}

struct EngineCase {
  const char* what;
  void (*provoke)();
  rtc::LoggingSeverity severity;
  const char* file;
  const char* text;
};

TEST_F(LoggingTest, EngineLinesReachTheSinks) {
  const EngineCase cases[] = {
      {"opus refuses a garbage bitrate",
       [] {
         (void)webrtc::AudioEncoderOpus::SdpToConfig({"opus", 48000, 2, {{"maxaveragebitrate", "lots"}}});
       },
       rtc::LS_WARNING, "(audio_encoder_opus.cpp:", "opus: ignoring maxaveragebitrate=\"lots\", not a number\n"},
      {"malformed field trials",
       [] { webrtc::FieldTrials trials("WebRTC-Foo/Enabled/WebRTC-Bar"); },
       rtc::LS_ERROR, "(field_trials.cpp:",
       "Malformed field trial text 'WebRTC-Foo/Enabled/WebRTC-Bar'; keeping the pairs before the fault\n"},
  };
  rtc::LogMessage::AddLogToStream(&sink, rtc::LS_INFO);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t before = sink.lines().size();
    c.provoke();
    const auto lines = sink.lines();
    ASSERT_EQ(lines.size(), before + 1);
    EXPECT_EQ(lines.back().severity, c.severity);
    EXPECT_EQ(lines.back().text.rfind(c.file, 0), 0u) << lines.back().text;
    EXPECT_THAT(lines.back().text, testing::EndsWith(std::string("): ") + c.text));
  }
}

}  // namespace
