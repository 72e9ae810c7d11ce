#include "gst/gst_runtime.h"

#include <gst/gst.h>

#include <mutex>

#include "rtc_base/logging.h"

namespace webrtc::gst {

namespace {

std::string checkPlugins() {
  // webrtcbin loads these lazily; missing ones only show once a connection is
  // being set up, so look for them up front.
  static constexpr const char* kRequired[] = {"webrtcbin", "nicesrc", "nicesink", "dtlsenc", "dtlsdec",
                                              "srtpenc",   "srtpdec", "sctpenc",  "sctpdec", "rtpbin"};
  std::string missing;
  for (const char* name : kRequired) {
    GstElementFactory* factory = gst_element_factory_find(name);
    if (factory == nullptr) {
      missing += missing.empty() ? name : std::string(", ") + name;
    } else {
      gst_object_unref(factory);
    }
  }
  return missing.empty() ? std::string() : "GStreamer elements missing: " + missing;
}

// GStreamer's categories for the parts a peer connection runs: webrtcbin and
// its helpers, ICE, DTLS, SCTP, SRTP and RTP.
constexpr const char* kForwardedCategories[] = {"webrtc*", "nice*", "dtls*", "sctp*", "srtp*", "rtp*"};

bool isForwarded(const char* category) {
  for (const char* pattern : kForwardedCategories) {
    if (g_pattern_match_simple(pattern, category)) return true;
  }
  return false;
}

// Set when the user asked for GStreamer's own output on stderr, which then
// goes through forwardToLog.
bool gPrintLikeGstreamer = false;

// Hands the warnings and errors of those categories to the engine's log
// sinks, formatted only when a sink or the debug output wants them.
void forwardToLog(GstDebugCategory* category, GstDebugLevel level, const gchar* file, const gchar* function,
                  gint line, GObject* object, GstDebugMessage* message, gpointer) {
  if (gPrintLikeGstreamer) gst_debug_log_default(category, level, file, function, line, object, message, nullptr);
  if (level != GST_LEVEL_ERROR && level != GST_LEVEL_WARNING) return;
  const rtc::LoggingSeverity severity = level == GST_LEVEL_ERROR ? rtc::LS_ERROR : rtc::LS_WARNING;
  if (rtc::LogMessage::IsNoop(severity)) return;
  const char* name = gst_debug_category_get_name(category);
  if (name == nullptr || !isForwarded(name)) return;
  rtc::LogMessage entry(file, line, severity);
  entry.stream() << name << ": ";
  // Read without the object lock, as GStreamer's own printer does: the
  // message may come from code that holds it.
  if (object != nullptr && GST_IS_OBJECT(object) && GST_OBJECT_NAME(object) != nullptr) {
    entry.stream() << '<' << GST_OBJECT_NAME(object) << "> ";
  } else if (const gchar* id = gst_debug_message_get_id(message); id != nullptr) {
    entry.stream() << '<' << id << "> ";
  }
  const gchar* text = gst_debug_message_get(message);
  entry.stream() << (text != nullptr ? text : "");
}

// Called before gst_init when we are the first to start GStreamer, after it
// otherwise. GStreamer never frees a list of log functions it replaces
// (another thread may still walk it), so ours goes in while the list is
// still empty, and GStreamer's stderr printer is kept out rather than
// removed later: with GST_DEBUG unset it would only repeat what our debug
// output shows, with GST_DEBUG set forwardToLog prints for it. Only with
// GST_DEBUG_FILE (which GStreamer's printer opens itself), or when someone
// else started GStreamer, does the printer stay and one small list go
// unfreed.
void installLogForwarding(bool beforeInit) {
  const bool userWantsGstOutput = g_getenv("GST_DEBUG") != nullptr;
  if (beforeInit && g_getenv("GST_DEBUG_FILE") == nullptr) {
    gst_debug_remove_log_function(gst_debug_log_default);
    gPrintLikeGstreamer = userWantsGstOutput;
  }
  gst_debug_add_log_function(forwardToLog, nullptr, nullptr);
}

// After gst_init. The thresholds stay fixed rather than follow the sinks:
// these messages are rare and forwardToLog checks the sinks first, while
// GStreamer's tables are process-wide. A user's GST_DEBUG is left alone.
void raiseForwardedThresholds() {
  if (g_getenv("GST_DEBUG") != nullptr) return;
  for (const char* pattern : kForwardedCategories) gst_debug_set_threshold_for_name(pattern, GST_LEVEL_WARNING);
}

}  // namespace

std::string GstRuntime::EnsureInitialized() {
  static const std::string error = [] {
    const bool first = !gst_is_initialized();
    if (first) installLogForwarding(true);
    GError* gerror = nullptr;
    if (!gst_init_check(nullptr, nullptr, &gerror)) {
      std::string message = "GStreamer failed to initialise";
      if (gerror != nullptr) {
        message += std::string(": ") + gerror->message;
        g_error_free(gerror);
      }
      return message;
    }
    if (!first) installLogForwarding(false);
    raiseForwardedThresholds();
    return checkPlugins();
  }();
  return error;
}

void GstRuntime::WarmUpDtls() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (!EnsureInitialized().empty()) return;
    // The DTLS decoder creates the shared default certificate when it is
    // constructed; the element itself is not needed.
    GstElement* decoder = gst_element_factory_make("dtlsdec", nullptr);
    if (decoder != nullptr) gst_object_unref(decoder);
  });
}

void GstRuntime::ReleaseIdleThreads() { g_thread_pool_stop_unused_threads(); }

}  // namespace webrtc::gst
