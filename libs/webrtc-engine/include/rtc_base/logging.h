#pragma once

// The media stack's log facility. Every line the engine writes goes through
// RTC_LOG; the application listens by registering LogSink objects with
// LogMessage::AddLogToStream, and may also have lines written to stderr
// (LogToDebug). Sinks stay owned by whoever added them. Any thread may log,
// add or remove sinks at any time.
//
// A line is only built when some destination wants its severity: RTC_LOG
// checks LogMessage::IsNoop before anything right of << is evaluated.
//
// Sinks are called one at a time, in the order they were added, under one
// process-wide lock, on the thread that logs. So:
// - after RemoveLogToStream returns, the sink is never called again (a call
//   in flight on another thread finishes before it returns);
// - a sink may add or remove sinks, itself included, from inside
//   OnLogMessage; a removed sink gets no further lines, not even the rest of
//   the current one's round, and a sink added there gets the next line;
// - a line logged from inside OnLogMessage reaches the debug output only,
//   never the sinks, so a sink that logs cannot loop;
// - an exception out of OnLogMessage is swallowed.
// A sink must not wait for another thread that is logging.
//
// Lines have the shape "(file.cpp:123): message\n", with "[sss:mmm] " (time
// since the first line) and "[thread id] " in front when asked for.

#include <ostream>
#include <sstream>
#include <string>

#include "absl/strings/string_view.h"

namespace rtc {

enum LoggingSeverity {
  LS_VERBOSE,
  LS_INFO,
  LS_WARNING,
  LS_ERROR,
  LS_NONE,
  // The names of older releases.
  INFO = LS_INFO,
  WARNING = LS_WARNING,
  LERROR = LS_ERROR
};

// Receives finished log lines. Each form forwards to the next simpler one
// by default, ending in the pure OnLogMessage(const std::string&); a sink
// overrides the forms it cares about. The facility calls the
// (absl::string_view, LoggingSeverity) form.
class LogSink {
public:
  LogSink() = default;
  virtual ~LogSink() = default;

  virtual void OnLogMessage(const std::string& message, LoggingSeverity severity, const char* tag);
  virtual void OnLogMessage(const std::string& message, LoggingSeverity severity);
  virtual void OnLogMessage(const std::string& message) = 0;

  virtual void OnLogMessage(absl::string_view message, LoggingSeverity severity, const char* tag);
  virtual void OnLogMessage(absl::string_view message, LoggingSeverity severity);
  virtual void OnLogMessage(absl::string_view message);
};

// One line being built; the destructor hands it to the sinks and to the
// debug output. Made by the RTC_LOG macros on the logging thread and gone at
// the end of the statement.
class LogMessage {
public:
  LogMessage(const char* file, int line, LoggingSeverity severity);
  LogMessage(const char* file, int line, LoggingSeverity severity, const char* tag);
  ~LogMessage();
  LogMessage(const LogMessage&) = delete;
  LogMessage& operator=(const LogMessage&) = delete;

  std::ostream& stream() { return m_stream; }

  // Lines at min_sev and above go to the sink; LS_NONE silences it. Adding
  // a sink that is already there only changes its level.
  static void AddLogToStream(LogSink* stream, LoggingSeverity min_sev);
  static void RemoveLogToStream(LogSink* stream);
  // The level of one sink, or the lowest of all with nullptr; LS_NONE when
  // there is none.
  static int GetLogToStream(LogSink* stream = nullptr);

  // Lines at min_sev and above are written to stderr (SetLogToStderr(false)
  // keeps them back). LS_INFO in debug builds, LS_NONE in release builds.
  static void LogToDebug(LoggingSeverity min_sev);
  static LoggingSeverity GetLogToDebug();
  static void SetLogToStderr(bool log_to_stderr);

  // The lowest severity any destination wants.
  static int GetMinLogSeverity();
  // True when no destination wants lines of this severity; LS_NONE always is.
  static bool IsNoop(LoggingSeverity severity);
  template <LoggingSeverity S>
  static bool IsNoop() {
    return IsNoop(S);
  }

  static void LogTimestamps(bool on = true);
  static void LogThreads(bool on = true);

private:
  LoggingSeverity m_severity;
  const char* m_tag;
  std::ostringstream m_stream;
};

namespace webrtc_logging_impl {

// Turns the streamed expression into void so that it fits a ?: with a
// no-op on the other side.
struct LogMessageVoidify {
  void operator&(std::ostream&) {}
};

}  // namespace webrtc_logging_impl

}  // namespace rtc

#define RTC_LOG_FILE_LINE(sev, file, line)                   \
  ::rtc::LogMessage::IsNoop(sev) ? static_cast<void>(0)      \
                                 : ::rtc::webrtc_logging_impl::LogMessageVoidify() & \
                                       ::rtc::LogMessage((file), (line), (sev)).stream()

// RTC_LOG(LS_WARNING) << "text " << value;
#define RTC_LOG(sev) RTC_LOG_FILE_LINE(::rtc::sev, __FILE__, __LINE__)
// The severity as a value rather than a name.
#define RTC_LOG_V(sev) RTC_LOG_FILE_LINE(sev, __FILE__, __LINE__)
#define RTC_LOG_IF(sev, condition)                                                            \
  (!(condition) || ::rtc::LogMessage::IsNoop(::rtc::sev))                                      \
      ? static_cast<void>(0)                                                                  \
      : ::rtc::webrtc_logging_impl::LogMessageVoidify() &                                     \
            ::rtc::LogMessage(__FILE__, __LINE__, ::rtc::sev).stream()
#define RTC_LOG_F(sev) RTC_LOG(sev) << __func__ << ": "
#define RTC_LOG_IF_F(sev, condition) RTC_LOG_IF(sev, condition) << __func__ << ": "
#define RTC_LOG_TAG(sev, tag)                                                   \
  ::rtc::LogMessage::IsNoop(sev) ? static_cast<void>(0)                         \
                                 : ::rtc::webrtc_logging_impl::LogMessageVoidify() & \
                                       ::rtc::LogMessage(nullptr, 0, (sev), (tag)).stream()

// Debug builds only; in release builds the operands are still compiled but
// never evaluated.
#if !defined(NDEBUG)
#define RTC_DLOG_IS_ON 1
#define RTC_DLOG(sev) RTC_LOG(sev)
#define RTC_DLOG_V(sev) RTC_LOG_V(sev)
#define RTC_DLOG_IF(sev, condition) RTC_LOG_IF(sev, condition)
#define RTC_DLOG_F(sev) RTC_LOG_F(sev)
#else
#define RTC_DLOG_IS_ON 0
#define RTC_DLOG_EAT_STREAM_PARAMS(sev)                                                        \
  true ? static_cast<void>(0)                                                                 \
       : ::rtc::webrtc_logging_impl::LogMessageVoidify() &                                    \
             ::rtc::LogMessage(__FILE__, __LINE__, (sev)).stream()
#define RTC_DLOG(sev) RTC_DLOG_EAT_STREAM_PARAMS(::rtc::sev)
#define RTC_DLOG_V(sev) RTC_DLOG_EAT_STREAM_PARAMS(sev)
#define RTC_DLOG_IF(sev, condition)                                                            \
  (true || !(condition)) ? static_cast<void>(0)                                               \
                         : ::rtc::webrtc_logging_impl::LogMessageVoidify() &                  \
                               ::rtc::LogMessage(__FILE__, __LINE__, ::rtc::sev).stream()
#define RTC_DLOG_F(sev) RTC_DLOG_EAT_STREAM_PARAMS(::rtc::sev) << __func__ << ": "
#endif
