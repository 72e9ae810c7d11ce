#include "std_utils/library_assertion.h"

#include <spdlog/spdlog.h>

void logLibraryAssertion(const std_utils::AssertInfo& info) {
  spdlog::critical("{}", info);
}
