// Call-core demo: grows with the call core. For now it shows the assertion
// sink's report of a failed check.
#include "std_utils/assert_handler.h"

#include <iostream>

int main() {
  std_utils::AssertHandler::init();
  STD_UTILS_CHECK_MSG(false, [](const std_utils::AssertInfo& info) { std::cout << info << '\n'; },
                      "demo check");
  return 0;
}
