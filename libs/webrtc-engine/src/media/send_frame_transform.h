#pragma once

// The gate between a sender's encoder and its packetizer. Without a frame
// transformer each encoded frame goes straight on; with one it is handed to
// the transformer's Transform, and what comes back through the callback
// registered for the sender's SSRC goes on instead. Each install gets a
// callback of its own, closed when the transformer is replaced or the gate
// closes, so frames a transformer returns late are dropped, never delivered
// into a chain that is gone. Owned by the send chain; send() on the encoder
// thread, install() and close() on the signaling thread, transformed frames
// on any thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "api/frame_transformer_interface.h"
#include "api/media_types.h"
#include "api/scoped_refptr.h"

namespace webrtc_engine {

class SendFrameTransform {
public:
  // Takes one frame on to the packetizer, stamped `ptsNs` (running time) or,
  // when that is negative, when it arrives; false when it was refused. Must
  // not call back into the gate.
  using Deliver =
      std::function<bool(const uint8_t* data, size_t size, bool keyFrame, int64_t durationUs, int64_t ptsNs)>;
  // The running time now, or negative when there is none yet.
  using Clock = std::function<int64_t()>;

  struct Stream {
    cricket::MediaType kind = cricket::MEDIA_TYPE_AUDIO;
    uint8_t payloadType = 0;
    uint32_t ssrc = 0;
    std::string mimeType;
  };

  // A frame that goes through a transformer keeps the time `clock` gave
  // when it was sent, however late it comes back.
  SendFrameTransform(const Stream& stream, Deliver deliver, Clock clock = {});
  ~SendFrameTransform();
  SendFrameTransform(const SendFrameTransform&) = delete;
  SendFrameTransform& operator=(const SendFrameTransform&) = delete;

  // Null uninstalls. Ignored once closed.
  void install(rtc::scoped_refptr<webrtc::FrameTransformerInterface> transformer);
  // Uninstalls for good: later frames, sent or returned, are dropped.
  void close();

  // One encoded frame at RTP time `rtpTimestamp`. True when it went on or
  // to the transformer.
  bool send(const uint8_t* data, size_t size, bool keyFrame, int64_t durationUs, uint32_t rtpTimestamp);

  // Frames a transformer returned that were dropped: empty, or after their
  // callback was closed.
  uint64_t droppedReturns() const;

private:
  class Callback;

  const Stream m_stream;
  const Deliver m_deliver;
  const Clock m_clock;

  std::mutex m_installMutex;  // one install or close at a time
  mutable std::mutex m_mutex;
  rtc::scoped_refptr<webrtc::FrameTransformerInterface> m_transformer;
  rtc::scoped_refptr<Callback> m_callback;
  bool m_closed = false;
  std::shared_ptr<std::atomic<uint64_t>> m_dropped = std::make_shared<std::atomic<uint64_t>>(0);
};

}  // namespace webrtc_engine
