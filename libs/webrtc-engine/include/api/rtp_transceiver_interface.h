#pragma once

// One RTP m-section: a sender and a receiver sharing a mid and a direction.
// The engine implements it and hands it out through rtc::scoped_refptr; the
// call core uses it on the signaling thread.

#include <string>

#include "absl/types/optional.h"
#include "api/media_types.h"
#include "api/ref_count.h"
#include "api/rtp_receiver_interface.h"
#include "api/rtp_sender_interface.h"
#include "api/rtp_transceiver_direction.h"
#include "api/scoped_refptr.h"

namespace webrtc {

class RtpTransceiverInterface : public rtc::RefCountInterface {
public:
  virtual cricket::MediaType media_type() const = 0;
  // Unset until the m-section is negotiated.
  virtual absl::optional<std::string> mid() const = 0;
  virtual rtc::scoped_refptr<RtpSenderInterface> sender() const = 0;
  virtual rtc::scoped_refptr<RtpReceiverInterface> receiver() const = 0;
  virtual bool stopped() const = 0;
  virtual RtpTransceiverDirection direction() const = 0;
  // The direction last negotiated; unset before.
  virtual absl::optional<RtpTransceiverDirection> current_direction() const = 0;

protected:
  ~RtpTransceiverInterface() override = default;
};

}  // namespace webrtc
