// The call events as a set: their names and that each one can be subscribed
// to and raised through the call core's dispatcher.

#include "vadiz/events/call_event_dispatcher.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "event_test_support.h"

namespace vadiz {
namespace {

using common::TaskThread;

struct Owner : ImplBase {};

TEST(CallEventsTest, NamesAreTheQualifiedTypeNames) {
  struct Case {
    std::string_view name;
    std::string_view expected;
  };
  const Case cases[] = {
      {events::eventName<events::CallInitSuccess>, "vadiz::events::CallInitSuccess"},
      {events::eventName<events::EndOfCall>, "vadiz::events::EndOfCall"},
      {events::eventName<events::ChatMessage>, "vadiz::events::ChatMessage"},
      {events::eventName<events::QRCodeLink>, "vadiz::events::QRCodeLink"},
      {events::eventName<events::RTCAggregatedStatsReady>, "vadiz::events::RTCAggregatedStatsReady"},
      {events::eventName<events::OfflineASRStopped>, "vadiz::events::OfflineASRStopped"},
      {events::eventName<events::ScreencastStateChanged>, "vadiz::events::ScreencastStateChanged"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.name, c.expected);
  }
}

TEST(CallEventsTest, SixtySixDistinctEventsInDispatcherOrder) {
  std::vector<std::string_view> names;
#define VADIZ_TEST_COLLECT_NAME(Type) names.push_back(events::eventName<events::Type>);
  VADIZ_FOR_EACH_CALL_EVENT(VADIZ_TEST_COLLECT_NAME)
#undef VADIZ_TEST_COLLECT_NAME

  ASSERT_EQ(names.size(), 66u);
  EXPECT_EQ(std::set<std::string_view>(names.begin(), names.end()).size(), names.size());
  EXPECT_EQ(names.front(), "vadiz::events::CallInitSuccess");
  EXPECT_EQ(names[14], "vadiz::events::VideoStreamStatsUpdated");
  EXPECT_EQ(names[24], "vadiz::events::RecordControlFailure");
  EXPECT_EQ(names[49], "vadiz::events::DataChannelReset");
  EXPECT_EQ(names.back(), "vadiz::events::ScreencastStateChanged");
}

// Every event type reaches its own subscriber and nobody else's.
TEST(CallEventsTest, EveryEventReachesOnlyItsOwnSubscribers) {
  auto executor = test::makeTestExecutor();
  auto owner = std::make_shared<Owner>();
  EventDispatcher dispatcher(owner, *executor);

  std::vector<std::string_view> delivered;
#define VADIZ_TEST_SUBSCRIBE(Type)                                                              \
  dispatcher.subscribe<events::Type>(TaskThread::IMMEDIATE, [&delivered](const events::Type&) { \
    delivered.push_back(events::eventName<events::Type>);                                       \
  });
  VADIZ_FOR_EACH_CALL_EVENT(VADIZ_TEST_SUBSCRIBE)
#undef VADIZ_TEST_SUBSCRIBE

  std::vector<std::string_view> expected;
#define VADIZ_TEST_DISPATCH(Type)                        \
  dispatcher.dispatch(std::make_shared<events::Type>()); \
  expected.push_back(events::eventName<events::Type>);
  VADIZ_FOR_EACH_CALL_EVENT(VADIZ_TEST_DISPATCH)
#undef VADIZ_TEST_DISPATCH

  EXPECT_EQ(delivered, expected);
}

}  // namespace
}  // namespace vadiz
