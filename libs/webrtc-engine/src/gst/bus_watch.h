#pragma once

// Watches a pipeline's bus without a GLib main loop: a sync handler hands
// errors and warnings to a callback (on the thread that posted them, which is
// a GStreamer thread) and drops every message so none piles up. Owned by the
// object that owns the pipeline, which destroys it only after setting the
// pipeline to NULL; the callback must only post work elsewhere.

#include <gst/gst.h>

#include <functional>
#include <string>

namespace webrtc::gst {

class BusWatch {
public:
  struct Problem {
    bool error = false;  // false for a warning
    std::string source;  // the posting element's name
    std::string message;
    std::string debug;
  };
  using Callback = std::function<void(const Problem&)>;

  BusWatch(GstElement* pipeline, Callback callback);
  ~BusWatch();
  BusWatch(const BusWatch&) = delete;
  BusWatch& operator=(const BusWatch&) = delete;

private:
  static GstBusSyncReply onMessage(GstBus* bus, GstMessage* message, gpointer self);

  GstBus* m_bus = nullptr;
  Callback m_callback;
};

}  // namespace webrtc::gst
