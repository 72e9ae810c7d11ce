#pragma once

#include <cstdlib>

#include <spdlog/spdlog.h>

#include "std_utils/library_assertion.h"

// Call-core checks report through the library assertion handler.
#define VADIZ_ASSERT(cond) LIB_ASSERT(cond)
#define VADIZ_ASSERT_MSG(cond, msg) LIB_ASSERT_MSG(cond, msg)

// For the branch a switch can only reach with a value outside its
// enumeration. Such a value never comes from the wire (the readers turn
// unknown texts into UNKNOWN), so it means memory or a caller is broken:
// report like any failed check, then stop.
#define VADIZ_UNREACHABLE() ::vadiz::detail::unreachableReached(STD_UTILS_CURRENT_LOCATION)

namespace vadiz::detail {

[[noreturn]] inline void unreachableReached(const boost::source_location& location) {
    std_utils::AssertHandler::instance().assertionFailed("false", location, &logLibraryAssertion,
                                                         "VADIZ_UNREACHABLE was reached");
    // The report must reach the log file before the process goes.
    spdlog::default_logger_raw()->flush();
    std::abort();
}

}  // namespace vadiz::detail
