#pragma once

// The GStreamer half of one sender: appsrc ! payloader ! capsfilter linked
// to a webrtcbin sink pad, which makes (or reuses) the webrtcbin transceiver
// and announces the SSRC and msid in the descriptions. Encoded frames are
// pushed into the appsrc from the encoder thread; key-frame requests from
// the far end (upstream force-key-unit events) and the RTP packets leaving
// the payloader are reported through a probe. An installed frame transformer
// sees each frame before the appsrc does. Owned by the sender; the elements
// live in the peer connection's pipeline and go with it.

#include <gst/gst.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "api/frame_transformer_interface.h"
#include "api/scoped_refptr.h"
#include "gst/gst_ptr.h"
#include "media/media_description.h"

namespace webrtc_engine {

class SendFrameTransform;

class SendChain {
public:
  struct Options {
    RtpCodec codec;
    uint32_t ssrc = 0;
    int channels = 1;  // audio
    int mtu = 1100;
    std::string streamId;
    // "sink_<mline>" to send on the transceiver of that m-line, empty for a
    // new transceiver.
    std::string padName;
  };

  // Null with `error` filled when an element is missing or webrtcbin
  // refuses the pad. Signaling thread.
  static std::unique_ptr<SendChain> Create(GstElement* pipeline, GstElement* webrtcbin, const Options& options,
                                           std::string* error);
  ~SendChain();
  SendChain(const SendChain&) = delete;
  SendChain& operator=(const SendChain&) = delete;

  // Called on a streaming thread for each key-frame request; cleared by
  // detach(). Set before frames flow.
  void setKeyFrameHandler(std::function<void()> handler);
  // Stops the key-frame reports and uninstalls the frame transformer for
  // good (later frames are dropped); the elements stay in the pipeline.
  void detach();
  // Lets webrtcbin's transceiver go (it holds the transports and their
  // threads), so that it goes with the stopped pipeline. transceiver() is
  // null afterwards. Signaling thread, after the pipeline has stopped.
  void releaseTransceiver();

  // Null uninstalls; ignored after detach(). Any thread.
  void setFrameTransformer(rtc::scoped_refptr<webrtc::FrameTransformerInterface> transformer);

  // One encoded frame (or Opus packet) stamped `rtpTimestamp` in the codec's
  // clock; any one thread at a time. False when the pipeline did not take it
  // (stopping).
  bool push(const uint8_t* data, size_t size, bool keyFrame, int64_t durationUs, uint32_t rtpTimestamp = 0);

  // The webrtcbin transceiver (a GstWebRTCRTPTransceiver) the pad belongs to.
  GObject* transceiver() const { return m_transceiver.get(); }
  std::string transceiverName() const;
  const RtpCodec& codec() const { return m_codec; }
  uint32_t ssrc() const { return m_ssrc; }

  uint64_t packetsSent() const;
  uint64_t payloadBytesSent() const;
  uint64_t keyFrameRequests() const;

  // What the pad probes share with the chain.
  struct Probe;

private:
  SendChain();

  RtpCodec m_codec;
  uint32_t m_ssrc = 0;
  webrtc::gst::GObjectPtr<GstElement> m_appsrc;
  webrtc::gst::GObjectPtr<GObject> m_transceiver;
  std::shared_ptr<Probe> m_probe;
  std::unique_ptr<SendFrameTransform> m_transform;
};

}  // namespace webrtc_engine
