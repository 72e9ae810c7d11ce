#pragma once

#include "std_utils/assert_handler.h"

// The assertion handler of the call core and most other libraries: logs the
// report at critical level through spdlog's default logger.
void logLibraryAssertion(const std_utils::AssertInfo& info);

// Library check sites. Each yields the condition, so the site can take its
// fallback: `if (!LIB_ASSERT(ptr)) return {};`. Nothing is built unless the
// check fails, and a failed check never stops the program.
#define LIB_ASSERT(cond) STD_UTILS_CHECK(cond, &logLibraryAssertion)
#define LIB_ASSERT_MSG(cond, msg) STD_UTILS_CHECK_MSG(cond, &logLibraryAssertion, msg)
