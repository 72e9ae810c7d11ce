#pragma once

// A hook between an encoder and its packetizer: the sender hands every
// encoded frame (an Opus packet, a video frame) to the transformer, which
// gives it back, changed or not, through the callback the sender registered
// for its SSRC. The application implements the transformer and owns it
// through rtc::scoped_refptr; Transform runs on the encoder's thread and the
// frames may come back on any thread.

#include <cstdint>
#include <memory>
#include <string>

#include "api/array_view.h"
#include "api/ref_count.h"
#include "api/scoped_refptr.h"

namespace webrtc {

// One encoded frame on its way to the packetizer. Plain object, owned by
// whoever holds its unique_ptr.
class TransformableFrameInterface {
public:
  enum class Direction { kUnknown, kReceiver, kSender };

  virtual ~TransformableFrameInterface() = default;

  // The encoded bytes; valid until SetData or the frame's end.
  virtual rtc::ArrayView<const uint8_t> GetData() const = 0;
  // Replaces the bytes with a copy of `data`.
  virtual void SetData(rtc::ArrayView<const uint8_t> data) = 0;
  virtual uint8_t GetPayloadType() const = 0;
  virtual uint32_t GetSsrc() const = 0;
  // The RTP timestamp, in the codec's clock.
  virtual uint32_t GetTimestamp() const = 0;
  virtual Direction GetDirection() const { return Direction::kUnknown; }
  // "audio/opus", "video/VP8"...; empty when unknown.
  virtual std::string GetMimeType() const { return std::string(); }
};

class TransformableAudioFrameInterface : public TransformableFrameInterface {
public:
  // The CSRCs the frame carries; none for a local sender.
  virtual rtc::ArrayView<const uint32_t> GetContributingSources() const = 0;
};

class TransformableVideoFrameInterface : public TransformableFrameInterface {
public:
  virtual bool IsKeyFrame() const = 0;
};

// Where transformed frames go: implemented by the sender, held by the
// transformer while registered.
class TransformedFrameCallback : public rtc::RefCountInterface {
public:
  virtual void OnTransformedFrame(std::unique_ptr<TransformableFrameInterface> frame) = 0;

protected:
  ~TransformedFrameCallback() override = default;
};

class FrameTransformerInterface : public rtc::RefCountInterface {
public:
  // Takes the frame; hands it (or another) on to the callback, or drops it.
  virtual void Transform(std::unique_ptr<TransformableFrameInterface> transformable_frame) = 0;

  // One callback for every stream...
  virtual void RegisterTransformedFrameCallback(rtc::scoped_refptr<TransformedFrameCallback>) {}
  // ...or one per SSRC; senders register this one.
  virtual void RegisterTransformedFrameSinkCallback(rtc::scoped_refptr<TransformedFrameCallback>, uint32_t /*ssrc*/) {}
  virtual void UnregisterTransformedFrameCallback() {}
  virtual void UnregisterTransformedFrameSinkCallback(uint32_t /*ssrc*/) {}

protected:
  ~FrameTransformerInterface() override = default;
};

}  // namespace webrtc
