#pragma once

// Completion of PeerConnectionInterface::SetLocalDescription: an OK error on
// success, the reason otherwise. The caller keeps it through
// rtc::scoped_refptr; the peer connection calls it on its signaling thread.

#include "api/ref_count.h"
#include "api/rtc_error.h"

namespace webrtc {

class SetLocalDescriptionObserverInterface : public rtc::RefCountInterface {
public:
  virtual void OnSetLocalDescriptionComplete(RTCError error) = 0;
};

}  // namespace webrtc
