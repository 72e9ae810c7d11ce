#pragma once

// The GStreamer half of one received RTP stream: a webrtcbin source pad !
// depayloader ! appsink. A probe in front of the depayloader reads each RTP
// packet's SSRC, CSRCs and timestamp (kept by buffer time, which the
// depayloader carries over to the frame it builds) and counts it; the
// appsink hands every whole frame with its packets to the receive stream on
// the streaming thread. Key-frame requests go back upstream as a
// force-key-unit event, which webrtcbin turns into RTCP PLI/FIR. Owned by the
// peer connection's media side; the elements live in its pipeline.

#include <gst/gst.h>

#include <memory>
#include <optional>
#include <string>

#include "media/media_description.h"

namespace webrtc_engine {

class ReceiveStream;

class ReceiveChain {
public:
  // Streaming thread (pad-added). Null with `error` filled when no
  // depayloader fits or linking fails; the pad is then left alone.
  static std::unique_ptr<ReceiveChain> Create(GstElement* pipeline, GstPad* pad, const RtpCodec& codec,
                                              std::shared_ptr<ReceiveStream> stream, std::string* error);
  ~ReceiveChain();
  ReceiveChain(const ReceiveChain&) = delete;
  ReceiveChain& operator=(const ReceiveChain&) = delete;

  // The codec the pad's caps named.
  static std::optional<RtpCodec> CodecOfPad(GstPad* pad);

  // What the pad probe and the appsink share with the chain.
  struct State;

private:
  ReceiveChain() = default;

  std::shared_ptr<State> m_state;
};

}  // namespace webrtc_engine
