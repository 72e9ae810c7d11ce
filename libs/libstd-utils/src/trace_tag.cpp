#include "std_utils/trace_tag.h"

#include <spdlog/spdlog.h>
#include <boost/stacktrace.hpp>

#include <sstream>

namespace std_utils {

std::string toString(const boost::stacktrace::stacktrace& trace) {
  std::ostringstream out;
  out << trace;
  return out.str();
}

void logExceptionTrace(const std::exception& exception) noexcept {
  try {
    // Resolving the frames is slow (it may start addr2line); skip it when the
    // line would be dropped anyway.
    if (!spdlog::default_logger_raw()->should_log(spdlog::level::trace)) return;
    if (const auto* trace = getStackTrace(exception)) spdlog::trace("{}", toString(*trace));
  } catch (...) {
    // Logging the trace is best effort; the exception itself was reported.
  }
}

}  // namespace std_utils
