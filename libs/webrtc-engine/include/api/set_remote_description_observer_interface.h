#pragma once

// Completion of PeerConnectionInterface::SetRemoteDescription: an OK error on
// success, the reason otherwise. The caller keeps it through
// rtc::scoped_refptr; the peer connection calls it on its signaling thread.

#include "api/ref_count.h"
#include "api/rtc_error.h"

namespace webrtc {

class SetRemoteDescriptionObserverInterface : public rtc::RefCountInterface {
public:
  virtual void OnSetRemoteDescriptionComplete(RTCError error) = 0;
};

}  // namespace webrtc
