#pragma once

// The sending half of one RTP m-section: the track it sends and the
// encodings it sends it with. The engine implements it and hands it out
// through rtc::scoped_refptr; the call core uses it on the signaling thread.

#include <cstdint>
#include <string>
#include <vector>

#include "api/frame_transformer_interface.h"
#include "api/media_stream_interface.h"
#include "api/media_types.h"
#include "api/ref_count.h"
#include "api/rtc_error.h"
#include "api/rtp_parameters.h"
#include "api/scoped_refptr.h"

namespace webrtc {

class RtpSenderInterface : public rtc::RefCountInterface {
public:
  // Replaces the track; false when its kind does not fit the sender.
  virtual bool SetTrack(MediaStreamTrackInterface* track) = 0;
  virtual rtc::scoped_refptr<MediaStreamTrackInterface> track() const = 0;

  // The first encoding's SSRC, 0 before negotiation.
  virtual uint32_t ssrc() const = 0;
  virtual cricket::MediaType media_type() const = 0;
  // The sender's id, which is its track's id when it was added with one.
  virtual std::string id() const = 0;
  virtual std::vector<std::string> stream_ids() const = 0;

  virtual RtpParameters GetParameters() const = 0;
  // Takes a changed copy of GetParameters(); the error says what was refused.
  virtual RTCError SetParameters(const RtpParameters& parameters) = 0;

  // Every encoded frame goes through `frame_transformer` before it is
  // packetized; null sends frames straight on again. The sender registers
  // its SSRC's callback and unregisters it when replaced or stopped.
  virtual void SetEncoderToPacketizerFrameTransformer(
      rtc::scoped_refptr<FrameTransformerInterface> /*frame_transformer*/) {}

protected:
  ~RtpSenderInterface() override = default;
};

}  // namespace webrtc
