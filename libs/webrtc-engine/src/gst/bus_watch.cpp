#include "gst/bus_watch.h"

#include <utility>

namespace webrtc::gst {

BusWatch::BusWatch(GstElement* pipeline, Callback callback)
    : m_bus(gst_element_get_bus(pipeline)), m_callback(std::move(callback)) {
  gst_bus_set_sync_handler(m_bus, &BusWatch::onMessage, this, nullptr);
}

BusWatch::~BusWatch() {
  // The owner stops the pipeline first, so no streaming thread posts any more.
  gst_bus_set_sync_handler(m_bus, nullptr, nullptr, nullptr);
  gst_object_unref(m_bus);
}

GstBusSyncReply BusWatch::onMessage(GstBus*, GstMessage* message, gpointer self) {
  const GstMessageType type = GST_MESSAGE_TYPE(message);
  if (type == GST_MESSAGE_ERROR || type == GST_MESSAGE_WARNING) {
    GError* gerror = nullptr;
    gchar* debug = nullptr;
    Problem problem;
    problem.error = type == GST_MESSAGE_ERROR;
    if (problem.error) {
      gst_message_parse_error(message, &gerror, &debug);
    } else {
      gst_message_parse_warning(message, &gerror, &debug);
    }
    problem.source = GST_MESSAGE_SRC_NAME(message) != nullptr ? GST_MESSAGE_SRC_NAME(message) : "";
    problem.message = gerror != nullptr ? gerror->message : "";
    problem.debug = debug != nullptr ? debug : "";
    if (gerror != nullptr) g_error_free(gerror);
    g_free(debug);
    static_cast<BusWatch*>(self)->m_callback(problem);
  }
  // A sync handler that drops a message owns it.
  gst_message_unref(message);
  return GST_BUS_DROP;
}

}  // namespace webrtc::gst
