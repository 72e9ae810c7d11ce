#include "std_utils/assert_handler.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace {

struct Captured {
  std::string report;
  int calls = 0;
};

std_utils::AssertHandler::Handler capture(Captured& out) {
  return [&out](const std_utils::AssertInfo& info) {
    out.report = fmt::format("{}", info);
    ++out.calls;
  };
}

// CTest runs each test in its own process, so nothing has called init here.
TEST(AssertHandlerBeforeInit, ReportsCarryNoCallStack) {
  unsetenv("DEDUR_ARAVOR_EDOVOD_UVEVA_ZIDAR");
  Captured got;
  std_utils::AssertHandler::instance().assertionFailed("x", boost::source_location("f", 1, "g", 1), capture(got),
                                                        nullptr);
  EXPECT_EQ(got.report, "Assertion failed (x) f:1:1 in function 'g'");
}

class AssertHandlerTest : public ::testing::Test {
protected:
  void TearDown() override {
    unsetenv("DEDUR_ARAVOR_EDOVOD_UVEVA_ZIDAR");
    setenv("DEDUR_ARAVOR_EDOVOD_UVEVA_ZIDAR", "0", 1);
    std_utils::AssertHandler::init();
  }
};

TEST_F(AssertHandlerTest, ReportTextMatchesTheDocumentedForm) {
  setenv("DEDUR_ARAVOR_EDOVOD_UVEVA_ZIDAR", "0", 1);
  std_utils::AssertHandler::init();
  Captured got;
  const boost::source_location loc("F", 718, "sendHangup", 65);
  std_utils::AssertHandler::instance().assertionFailed("m_signaling", loc, capture(got),
                                                        "Signaling must be initialized");
  EXPECT_EQ(got.report, "Assertion failed \"Signaling must be initialized\" (m_signaling) F:718:65 in function 'sendHangup'");

  std_utils::AssertHandler::instance().assertionFailed("m_signaling", loc, capture(got), nullptr);
  EXPECT_EQ(got.report, "Assertion failed (m_signaling) F:718:65 in function 'sendHangup'");
}

TEST_F(AssertHandlerTest, LocationRendering) {
  setenv("DEDUR_ARAVOR_EDOVOD_UVEVA_ZIDAR", "0", 1);
  std_utils::AssertHandler::init();
  struct Case {
    boost::source_location loc;
    const char* expected;
  };
  const Case cases[] = {
      {boost::source_location("a.cpp", 10, "f", 0), "Assertion failed (x) a.cpp:10 in function 'f'"},
      {boost::source_location("a.cpp", 10, "", 3), "Assertion failed (x) a.cpp:10:3"},
      {boost::source_location(), "Assertion failed (x) (unknown source location)"},
  };
  for (const auto& c : cases) {
    Captured got;
    std_utils::AssertHandler::instance().assertionFailed("x", c.loc, capture(got), nullptr);
    EXPECT_EQ(got.report, c.expected);
  }
}

TEST_F(AssertHandlerTest, EnvironmentControlsTheCallStack) {
  struct Case {
    const char* value;  // nullptr: unset
    bool stack;
  };
  const Case cases[] = {{nullptr, true}, {"1", true}, {"1abc", true}, {"0", false},
                        {"true", false}, {" 1", false}, {"", false}};
  for (const auto& c : cases) {
    if (c.value == nullptr) unsetenv("DEDUR_ARAVOR_EDOVOD_UVEVA_ZIDAR");
    else setenv("DEDUR_ARAVOR_EDOVOD_UVEVA_ZIDAR", c.value, 1);
    std_utils::AssertHandler::init();
    Captured got;
    std_utils::AssertHandler::instance().assertionFailed("x", boost::source_location("f.cpp", 1, "g", 2),
                                                          capture(got), "m");
    const bool hasStack = got.report.find(", call stack:\n ") != std::string::npos;
    EXPECT_EQ(hasStack, c.stack) << (c.value ? c.value : "(unset)");
    if (!c.stack) {
      EXPECT_EQ(got.report, "Assertion failed \"m\" (x) f.cpp:1:2 in function 'g'");
    }
  }
}

TEST_F(AssertHandlerTest, MessageOverloadWithStringAndFormatterWidth) {
  setenv("DEDUR_ARAVOR_EDOVOD_UVEVA_ZIDAR", "0", 1);
  std_utils::AssertHandler::init();
  std::string formatted;
  std_utils::AssertHandler::instance().assertionFailed(
      "false", boost::source_location(), [&](const std_utils::AssertInfo& info) { formatted = fmt::format("[{:>80}]", info); },
      std::string("built ") + "at run time");
  const std::string text = "Assertion failed \"built at run time\" (false) (unknown source location)";
  EXPECT_EQ(formatted, "[" + std::string(80 - text.size(), ' ') + text + "]");
}

TEST_F(AssertHandlerTest, CheckMacroReportsOnlyOnFailureAndLetsTheSiteFallBack) {
  setenv("DEDUR_ARAVOR_EDOVOD_UVEVA_ZIDAR", "0", 1);
  std_utils::AssertHandler::init();
  Captured got;
  int evaluated = 0;
  auto cond = [&](bool v) { ++evaluated; return v; };
  EXPECT_TRUE(STD_UTILS_CHECK(cond(true), capture(got)));
  EXPECT_EQ(got.calls, 0);
  auto site = [&]() -> int {
    if (!STD_UTILS_CHECK_MSG(cond(false), capture(got), "must hold")) return -1;
    return 1;
  };
  EXPECT_EQ(site(), -1);
  EXPECT_EQ(evaluated, 2);
  EXPECT_EQ(got.calls, 1);
  EXPECT_NE(got.report.find("\"must hold\" (cond(false)) "), std::string::npos) << got.report;
  EXPECT_NE(got.report.find("in function 'operator()'"), std::string::npos) << got.report;
}

TEST_F(AssertHandlerTest, EmptyHandlerThrowsBadFunctionCall) {
  EXPECT_THROW(std_utils::AssertHandler::instance().assertionFailed("x", boost::source_location(), {}, nullptr),
               std::bad_function_call);
}

}  // namespace
