#pragma once

#include <boost/exception/error_info.hpp>
#include <boost/exception/exception.hpp>
#include <boost/exception/get_error_info.hpp>
#include <boost/exception/info.hpp>
#include <boost/stacktrace/stacktrace.hpp>

#include <exception>
#include <string>

namespace std_utils {

// Tag of the call stack that an exception may carry from its throw site.
struct TraceTag;
using Traced = boost::error_info<TraceTag, boost::stacktrace::stacktrace>;

// Throws `exception` wrapped so that it also carries the current call stack;
// handlers of the exception's own type still catch it.
template <typename E>
[[noreturn]] void throwWithStackTrace(const E& exception) {
  throw boost::enable_error_info(exception) << Traced(boost::stacktrace::stacktrace());
}

// The call stack carried by `exception`, or nullptr.
inline const boost::stacktrace::stacktrace* getStackTrace(const std::exception& exception) {
  return boost::get_error_info<Traced>(exception);
}

// The text of a call stack, one frame a line. Formatting lives in one
// translation unit so that every user gets the same symbol resolution.
std::string toString(const boost::stacktrace::stacktrace& trace);

// Logs the call stack carried by `exception` at trace level on spdlog's
// default logger; does nothing when there is none. Never throws.
void logExceptionTrace(const std::exception& exception) noexcept;

}  // namespace std_utils
