#pragma once

// Chooses the addresses webrtcbin's ICE agent gathers on. libnice leaves out
// the loopback interface whenever another one exists; a network ignore mask
// that lets loopback in adds 127.0.0.1, and one that ignores every other
// adapter kind restricts gathering to 127.0.0.1 alone (tests, benchmarks).
// Called on the signaling thread before the first offer or answer.

#include <gst/gst.h>

namespace webrtc::gst {

class IceAgentSetup {
public:
  // `network_ignore_mask` holds rtc::AdapterType bits; `tcp` enables ICE-TCP
  // candidates. False when the agent refused an address.
  static bool Apply(GstElement* webrtcbin, int network_ignore_mask, bool tcp);
};

}  // namespace webrtc::gst
