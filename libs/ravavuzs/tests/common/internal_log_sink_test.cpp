#include "vadiz/internal_log_sink.h"

#include <spdlog/spdlog.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace vadiz {
namespace {

// What the host's writer received.
struct Received {
  std::mutex mutex;
  std::vector<std::string> lines;
  InternalLogSink::Writer writer() {
    return [this](std::string_view line) {
      std::lock_guard lock(mutex);
      lines.emplace_back(line);
    };
  }
};

std::shared_ptr<spdlog::logger> loggerOver(InternalLogSink::Writer writer) {
  auto logger = std::make_shared<spdlog::logger>("sink-test", std::make_shared<InternalLogSink>(std::move(writer)));
  logger->set_pattern("[%l] %v");
  logger->set_level(spdlog::level::trace);
  return logger;
}

TEST(InternalLogSink, HandsTheFormattedLineToTheWriterExactly) {
  Received received;
  auto logger = loggerOver(received.writer());
  logger->info("hello {}", 42);
  logger->warn("careful");
  EXPECT_EQ(received.lines, (std::vector<std::string>{"[info] hello 42\n", "[warning] careful\n"}));
}

TEST(InternalLogSink, ALineLongerThanTheInlineBufferIsDeliveredWhole) {
  Received received;
  auto logger = loggerOver(received.writer());
  for (const std::size_t size : {249u, 250u, 251u, 4'096u}) {
    const std::string payload(size, 'x');
    logger->error("{}", payload);
    ASSERT_FALSE(received.lines.empty());
    EXPECT_EQ(received.lines.back(), "[error] " + payload + "\n") << size;
  }
}

TEST(InternalLogSink, AThrowingWriterLosesOnlyThatLine) {
  std::vector<std::string> kept;
  int calls = 0;
  auto logger = loggerOver([&](std::string_view line) {
    if (++calls == 1) throw std::runtime_error("host refused");
    if (calls == 2) throw 5;
    kept.emplace_back(line);
  });
  EXPECT_NO_THROW(logger->info("first"));
  EXPECT_NO_THROW(logger->info("second"));
  EXPECT_NO_THROW(logger->info("third"));
  EXPECT_EQ(kept, (std::vector<std::string>{"[info] third\n"}));
}

TEST(InternalLogSink, AnEmptyWriterLosesEveryLineQuietly) {
  auto logger = loggerOver(nullptr);
  EXPECT_NO_THROW(logger->info("nobody listens"));
  EXPECT_NO_THROW(logger->critical("still nobody"));
}

TEST(InternalLogSink, LinesFromManyThreadsStayWhole) {
  Received received;
  auto logger = loggerOver(received.writer());
  logger->set_pattern("%v|%l");
  constexpr int kThreads = 6;
  constexpr int kEach = 300;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) logger->info("thread {} line {} {}", t, i, std::string(300, 'a' + t));
    });
  }
  for (auto& thread : threads) thread.join();
  ASSERT_EQ(received.lines.size(), static_cast<std::size_t>(kThreads * kEach));
  std::vector<int> next(kThreads, 0);
  for (const auto& line : received.lines) {
    int t = -1;
    int i = -1;
    ASSERT_EQ(std::sscanf(line.c_str(), "thread %d line %d", &t, &i), 2) << line;
    ASSERT_TRUE(t >= 0 && t < kThreads);
    EXPECT_EQ(i, next[t]++);  // per thread, in order
    EXPECT_EQ(line, fmt::format("thread {} line {} {}|info\n", t, i, std::string(300, 'a' + t)));
  }
}

class LogWriterInstallation : public ::testing::Test {
protected:
  void TearDown() override {
    spdlog::disable_backtrace();
    spdlog::set_default_logger(m_previous);
  }

  std::shared_ptr<spdlog::logger> m_previous = spdlog::default_logger();
};

TEST_F(LogWriterInstallation, BecomesTheDefaultCustomLoggerAndFiltersByItsLevel) {
  Received received;
  installLogWriter(received.writer());
  const auto logger = spdlog::default_logger();
  EXPECT_EQ(logger->name(), "custom");
  EXPECT_EQ(logger->level(), spdlog::level::info);
  EXPECT_EQ(logger->flush_level(), spdlog::level::off);
  EXPECT_TRUE(logger->should_backtrace());
  ASSERT_EQ(logger->sinks().size(), 1u);
  EXPECT_NE(std::dynamic_pointer_cast<InternalLogSink>(logger->sinks().front()), nullptr);

  spdlog::trace("hidden trace");
  spdlog::debug("hidden debug");
  spdlog::info("shown info");
  ASSERT_EQ(received.lines.size(), 1u);
  EXPECT_NE(received.lines[0].find("[info] shown info"), std::string::npos) << received.lines[0];

  spdlog::set_level(spdlog::level::trace);
  spdlog::trace("now a trace");
  ASSERT_EQ(received.lines.size(), 2u);
  EXPECT_NE(received.lines[1].find("[trace] now a trace"), std::string::npos) << received.lines[1];
}

TEST_F(LogWriterInstallation, ASecondInstallationReplacesTheFirstWriter) {
  Received first;
  Received second;
  installLogWriter(first.writer());
  installLogWriter(second.writer());
  spdlog::info("to the second");
  EXPECT_TRUE(first.lines.empty());
  EXPECT_EQ(second.lines.size(), 1u);
}

}  // namespace
}  // namespace vadiz
