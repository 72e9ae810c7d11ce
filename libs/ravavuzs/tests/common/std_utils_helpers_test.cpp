#include "std_utils/assert_is_current.h"
#include "std_utils/safe_handler.h"
#include "std_utils/trace_tag.h"

#include "log_capture.h"
#include "test_support/test_sync.h"

#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

using test_support::Event;
using vadiz::test::LogCapture;

struct Owner {};

TEST(SafeHandler, CallsOnlyWhileTheOwnerLivesAndTheCallbackIsSet) {
  auto owner = std::make_shared<Owner>();
  int sum = 0;
  std_utils::SafeHandler<Owner, int> handler(owner, [&](int value) { sum += value; });
  EXPECT_TRUE(handler(2));
  const auto copy = handler;
  EXPECT_TRUE(copy(3));
  EXPECT_FALSE((std_utils::SafeHandler<Owner, int>(owner, nullptr))(100));
  owner.reset();
  EXPECT_FALSE(handler(100));
  EXPECT_FALSE(copy(100));
  EXPECT_EQ(sum, 5);
  const std_utils::SafeHandler<Owner, int> empty;
  EXPECT_FALSE(empty(1));
}

TEST(SafeHandler, TheOwnerStaysAliveForTheWholeCall) {
  auto owner = std::make_shared<Owner>();
  std::weak_ptr<Owner> watch = owner;
  bool aliveInside = false;
  std_utils::SafeHandler<Owner> handler(owner, [&] {
    owner.reset();  // the last outside reference goes during the call
    aliveInside = !watch.expired();
  });
  EXPECT_TRUE(handler());
  EXPECT_TRUE(aliveInside);
  EXPECT_TRUE(watch.expired());
}

TEST(AssertIsCurrent, ReportsOnlyOutsideTheStrand) {
  LogCapture log;
  boost::asio::thread_pool pool(2);
  auto strand = boost::asio::make_strand(pool.get_executor());
  Event done;
  boost::asio::post(strand, [&] {
    std_utils::assertIsCurrent(strand);
    done.set();
  });
  ASSERT_TRUE(done.wait());
  EXPECT_TRUE(log.lines().empty()) << log.joined();
  std_utils::assertIsCurrent(strand);
  const auto lines = log.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("(strand.running_in_this_thread())"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("in function 'assertIsCurrent'"), std::string::npos) << lines[0];
  pool.join();
}

TEST(TraceTag, AnExceptionCarriesItsThrowSitesCallStack) {
  try {
    std_utils::throwWithStackTrace(std::runtime_error("deep"));
    FAIL() << "nothing thrown";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "deep");
    const auto* trace = std_utils::getStackTrace(e);
    ASSERT_NE(trace, nullptr);
    EXPECT_FALSE(trace->empty());
    LogCapture log;
    std_utils::logExceptionTrace(e);
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("trace: ", 0), 0u);
  }
  const std::logic_error plain("plain");
  EXPECT_EQ(std_utils::getStackTrace(plain), nullptr);
  LogCapture log;
  std_utils::logExceptionTrace(plain);
  EXPECT_TRUE(log.lines().empty());
}

}  // namespace
