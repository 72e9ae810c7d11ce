#pragma once

#include "std_utils/assert_info.h"

#include <functional>
#if !defined(__clang__)
#include <source_location>
#endif
#include <string>

namespace std_utils {

// The single sink of every failed internal check. It reports and returns: the
// check site then takes its own fallback path. Safe to call from any thread.
class AssertHandler {
public:
  using Handler = std::function<void(const AssertInfo&)>;

  static AssertHandler& instance();

  // Reads DEDUR_ARAVOR_EDOVOD_UVEVA_ZIDAR once at start-up, before other
  // threads exist: call stacks are attached unless it is set to a value that
  // does not start with '1'.
  static void init();

  void assertionFailed(const char* expression, const boost::source_location& location, Handler handler,
                       const char* message);
  void assertionFailed(const char* expression, const boost::source_location& location, Handler handler,
                       const std::string& message);

  bool stackTraceEnabled() const { return m_stackTrace; }

private:
  AssertHandler() = default;

  bool m_stackTrace = false;
};

#if !defined(__clang__)
constexpr boost::source_location toBoostLocation(const std::source_location& loc, const char* function) noexcept {
  return boost::source_location(loc.file_name(), loc.line(), function, loc.column());
}
#endif

}  // namespace std_utils

// The location of the check site: file as compiled, the plain function name
// ("operator()" inside a lambda), line and column. gcc 12 has no column
// builtin but a complete std::source_location; clang 14 is the other way round.
#if defined(__clang__)
#define STD_UTILS_CURRENT_LOCATION \
  ::boost::source_location(__builtin_FILE(), __builtin_LINE(), __func__, __builtin_COLUMN())
#else
#define STD_UTILS_CURRENT_LOCATION ::std_utils::toBoostLocation(::std::source_location::current(), __func__)
#endif

// Check-site helpers: the condition is evaluated once; the report is built only
// when it fails. The expression yields the condition so callers can branch on
// it for their fallback: `if (!STD_UTILS_CHECK(p, handler)) return {};`.
#define STD_UTILS_CHECK_MSG(cond, handler, msg)                                                          \
  (static_cast<bool>(cond) ? true                                                                       \
                           : (::std_utils::AssertHandler::instance().assertionFailed(                    \
                                  #cond, STD_UTILS_CURRENT_LOCATION, (handler), (msg)),                  \
                              false))
#define STD_UTILS_CHECK(cond, handler) STD_UTILS_CHECK_MSG(cond, handler, static_cast<const char*>(nullptr))
