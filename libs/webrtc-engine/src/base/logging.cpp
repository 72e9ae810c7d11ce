#include "rtc_base/logging.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iomanip>
#include <mutex>
#include <vector>

namespace rtc {

namespace {

#if defined(NDEBUG)
constexpr LoggingSeverity kDefaultDebugSeverity = LS_NONE;
#else
constexpr LoggingSeverity kDefaultDebugSeverity = LS_INFO;
#endif

struct SinkEntry {
  // Null once removed during a round of calls; dropped when the round ends.
  LogSink* sink;
  LoggingSeverity minSeverity;
};

// Process-wide; never destroyed, so that lines logged while other statics
// go away at exit still find it.
struct State {
  // Recursive: a sink may add or remove sinks while a round holds the lock.
  std::recursive_mutex mutex;
  std::vector<SinkEntry> sinks;
  bool inRound = false;
  bool hasHoles = false;
  LoggingSeverity debugSeverity = kDefaultDebugSeverity;
  bool toStderr = true;
  // The lowest severity anyone wants, read without the lock by IsNoop.
  std::atomic<int> minSeverity{kDefaultDebugSeverity};
  std::atomic<bool> timestamps{false};
  std::atomic<bool> threads{false};
  const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

State& state() {
  static State* const instance = new State;
  return *instance;
}

// Set while this thread is inside a sink's OnLogMessage.
thread_local bool tInSink = false;

// Called with the lock held.
void updateMinSeverity(State& s) {
  int lowest = s.toStderr ? s.debugSeverity : LS_NONE;
  for (const auto& entry : s.sinks) {
    if (entry.sink != nullptr) lowest = std::min<int>(lowest, entry.minSeverity);
  }
  s.minSeverity.store(lowest, std::memory_order_relaxed);
}

const char* baseName(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash != nullptr ? slash + 1 : path;
}

void deliver(const std::string& line, LoggingSeverity severity, const char* tag) {
  if (severity < LS_VERBOSE || severity >= LS_NONE) return;
  auto& s = state();
  std::lock_guard lock(s.mutex);
  if (s.toStderr && severity >= s.debugSeverity) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
  }
  if (tInSink) return;
  tInSink = true;
  s.inRound = true;
  // Sinks added during the round start with the next line.
  const size_t count = s.sinks.size();
  for (size_t i = 0; i < count; ++i) {
    // Re-read each time: a sink may have removed a later one.
    const SinkEntry entry = s.sinks[i];
    if (entry.sink == nullptr || severity < entry.minSeverity) continue;
    try {
      if (tag != nullptr) {
        entry.sink->OnLogMessage(absl::string_view(line), severity, tag);
      } else {
        entry.sink->OnLogMessage(absl::string_view(line), severity);
      }
    } catch (...) {
      // A sink's failure is its own; the code that logged goes on.
    }
  }
  s.inRound = false;
  tInSink = false;
  if (s.hasHoles) {
    std::erase_if(s.sinks, [](const SinkEntry& entry) { return entry.sink == nullptr; });
    s.hasHoles = false;
  }
}

}  // namespace

void LogSink::OnLogMessage(const std::string& message, LoggingSeverity severity, const char* tag) {
  OnLogMessage(std::string(tag != nullptr ? tag : "") + ": " + message, severity);
}

void LogSink::OnLogMessage(const std::string& message, LoggingSeverity) { OnLogMessage(message); }

void LogSink::OnLogMessage(absl::string_view message, LoggingSeverity severity, const char* tag) {
  OnLogMessage(std::string(message), severity, tag);
}

void LogSink::OnLogMessage(absl::string_view message, LoggingSeverity severity) {
  OnLogMessage(std::string(message), severity);
}

void LogSink::OnLogMessage(absl::string_view message) { OnLogMessage(std::string(message)); }

LogMessage::LogMessage(const char* file, int line, LoggingSeverity severity)
    : LogMessage(file, line, severity, nullptr) {}

LogMessage::LogMessage(const char* file, int line, LoggingSeverity severity, const char* tag)
    : m_severity(severity), m_tag(tag) {
  const auto& s = state();
  if (s.timestamps.load(std::memory_order_relaxed)) {
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - s.start)
                             .count();
    m_stream << '[' << std::setfill('0') << std::setw(3) << elapsed / 1000 << ':' << std::setw(3)
             << elapsed % 1000 << std::setfill(' ') << "] ";
  }
  if (s.threads.load(std::memory_order_relaxed)) m_stream << '[' << gettid() << "] ";
  if (file != nullptr) m_stream << '(' << baseName(file) << ':' << line << "): ";
}

LogMessage::~LogMessage() {
  m_stream << '\n';
  deliver(m_stream.str(), m_severity, m_tag);
}

void LogMessage::AddLogToStream(LogSink* stream, LoggingSeverity min_sev) {
  if (stream == nullptr) return;
  auto& s = state();
  std::lock_guard lock(s.mutex);
  const auto it = std::find_if(s.sinks.begin(), s.sinks.end(),
                               [stream](const SinkEntry& entry) { return entry.sink == stream; });
  if (it != s.sinks.end()) {
    it->minSeverity = min_sev;
  } else {
    s.sinks.push_back({stream, min_sev});
  }
  updateMinSeverity(s);
}

void LogMessage::RemoveLogToStream(LogSink* stream) {
  if (stream == nullptr) return;
  auto& s = state();
  std::lock_guard lock(s.mutex);
  for (auto& entry : s.sinks) {
    if (entry.sink == stream) entry.sink = nullptr;
  }
  if (s.inRound) {
    // The round walks the list by index; it is compacted when it ends.
    s.hasHoles = true;
  } else {
    std::erase_if(s.sinks, [](const SinkEntry& entry) { return entry.sink == nullptr; });
  }
  updateMinSeverity(s);
}

int LogMessage::GetLogToStream(LogSink* stream) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  int lowest = LS_NONE;
  for (const auto& entry : s.sinks) {
    if (entry.sink != nullptr && (stream == nullptr || entry.sink == stream)) {
      lowest = std::min<int>(lowest, entry.minSeverity);
    }
  }
  return lowest;
}

void LogMessage::LogToDebug(LoggingSeverity min_sev) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.debugSeverity = min_sev;
  updateMinSeverity(s);
}

LoggingSeverity LogMessage::GetLogToDebug() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  return s.debugSeverity;
}

void LogMessage::SetLogToStderr(bool log_to_stderr) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.toStderr = log_to_stderr;
  updateMinSeverity(s);
}

int LogMessage::GetMinLogSeverity() { return state().minSeverity.load(std::memory_order_relaxed); }

bool LogMessage::IsNoop(LoggingSeverity severity) {
  return severity >= LS_NONE || severity < state().minSeverity.load(std::memory_order_relaxed);
}

void LogMessage::LogTimestamps(bool on) { state().timestamps.store(on, std::memory_order_relaxed); }

void LogMessage::LogThreads(bool on) { state().threads.store(on, std::memory_order_relaxed); }

}  // namespace rtc
