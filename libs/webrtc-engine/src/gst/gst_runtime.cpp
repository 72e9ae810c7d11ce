#include "gst/gst_runtime.h"

#include <gst/gst.h>

#include <mutex>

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

}  // namespace

std::string GstRuntime::EnsureInitialized() {
  static const std::string error = [] {
    GError* gerror = nullptr;
    if (!gst_init_check(nullptr, nullptr, &gerror)) {
      std::string message = "GStreamer failed to initialise";
      if (gerror != nullptr) {
        message += std::string(": ") + gerror->message;
        g_error_free(gerror);
      }
      return message;
    }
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
