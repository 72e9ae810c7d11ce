#pragma once

// The receiving half of one RTP m-section: the remote track it feeds and the
// streams that track belongs to, plus the observer told when the first
// packet arrives. The engine implements it and hands it out through
// rtc::scoped_refptr; the call core uses it on the signaling thread.

#include <string>
#include <vector>

#include "api/media_stream_interface.h"
#include "api/media_types.h"
#include "api/ref_count.h"
#include "api/rtp_parameters.h"
#include "api/scoped_refptr.h"

namespace webrtc {

// Told once, on the signaling thread, that media arrived on a receiver.
class RtpReceiverObserverInterface {
public:
  virtual void OnFirstPacketReceived(cricket::MediaType media_type) = 0;

protected:
  virtual ~RtpReceiverObserverInterface() = default;
};

class RtpReceiverInterface : public rtc::RefCountInterface {
public:
  virtual rtc::scoped_refptr<MediaStreamTrackInterface> track() const = 0;
  virtual std::vector<std::string> stream_ids() const = 0;
  virtual std::vector<rtc::scoped_refptr<MediaStreamInterface>> streams() const = 0;
  virtual cricket::MediaType media_type() const = 0;
  virtual std::string id() const = 0;
  virtual RtpParameters GetParameters() const = 0;

  // One observer at a time; null removes it. When the first packet came
  // before the observer, it is told right away.
  virtual void SetObserver(RtpReceiverObserverInterface* observer) = 0;

protected:
  ~RtpReceiverInterface() override = default;
};

}  // namespace webrtc
