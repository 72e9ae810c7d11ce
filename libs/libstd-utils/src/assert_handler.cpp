#include "std_utils/assert_handler.h"

#include <boost/stacktrace.hpp>

#include <cstdlib>
#include <sstream>

namespace std_utils {

AssertHandler& AssertHandler::instance() {
  static AssertHandler handler;
  return handler;
}

void AssertHandler::init() {
  const char* value = std::getenv("DEDUR_ARAVOR_EDOVOD_UVEVA_ZIDAR");
  instance().m_stackTrace = value == nullptr || value[0] == '1';
}

void AssertHandler::assertionFailed(const char* expression, const boost::source_location& location,
                                    Handler handler, const char* message) {
  AssertInfo info{expression, location, message, std::nullopt};
  if (m_stackTrace) {
    std::ostringstream out;
    const boost::stacktrace::stacktrace trace(0, static_cast<std::size_t>(-1));
    if (!trace.empty()) out << trace;
    info.callStack = out.str();
  }
  handler(info);  // an empty handler throws std::bad_function_call, by design
}

void AssertHandler::assertionFailed(const char* expression, const boost::source_location& location,
                                    Handler handler, const std::string& message) {
  assertionFailed(expression, location, std::move(handler), message.c_str());
}

}  // namespace std_utils
