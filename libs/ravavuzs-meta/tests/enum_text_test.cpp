// Wire texts of enumerations: exact lookup, unknowns, one table for all threads.

#include "vadiz/meta/enum_text.h"

#include <gtest/gtest.h>

#include <string_view>
#include <thread>
#include <vector>

#include "test_records.h"

namespace vadiz::meta::testing {
namespace {

TEST(EnumTextTest, TextsOfTheTableAndUnknownOutsideIt) {
  EXPECT_EQ(enumToText(Color::RED), "RED");
  EXPECT_EQ(enumToText(Color::DARK_BLUE), "DARK_BLUE");
  EXPECT_EQ(enumToText(Color::UNKNOWN), "UNKNOWN");
  EXPECT_EQ(enumToText(static_cast<Color>(4)), "UNKNOWN");
  EXPECT_EQ(enumToText(static_cast<Color>(255)), "UNKNOWN");
}

TEST(EnumTextTest, LookupIsExactAndCaseSensitive) {
  struct Case {
    std::string_view text;
    Color value;
  };
  for (const Case& c : {Case{"RED", Color::RED}, Case{"GREEN", Color::GREEN}, Case{"DARK_BLUE", Color::DARK_BLUE},
                        Case{"red", Color::UNKNOWN}, Case{"Red", Color::UNKNOWN}, Case{"RED ", Color::UNKNOWN},
                        Case{"UNKNOWN", Color::UNKNOWN}, Case{"", Color::UNKNOWN},
                        Case{std::string_view("RED\0X", 5), Color::UNKNOWN}}) {
    EXPECT_EQ(enumFromText<Color>(c.text), c.value) << c.text;
  }
}

enum class Fresh : unsigned char { UNKNOWN = 0, ONE = 1, TWO = 2 };
constexpr auto enumTexts(Fresh) {
  return std::array{EnumText{Fresh::ONE, "ONE"}, EnumText{Fresh::TWO, "TWO"}};
}

TEST(EnumTextTest, FirstUseFromManyThreadsBuildsOneTable) {
  std::vector<std::thread> threads;
  std::vector<int> found(8, 0);
  for (std::size_t i = 0; i < found.size(); ++i) {
    threads.emplace_back([&found, i] {
      for (int n = 0; n < 200; ++n) {
        found[i] += enumFromText<Fresh>(n % 2 == 0 ? "ONE" : "TWO") != Fresh::UNKNOWN ? 1 : 0;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (const int count : found) EXPECT_EQ(count, 200);
}

}  // namespace
}  // namespace vadiz::meta::testing
