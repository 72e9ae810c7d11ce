#pragma once

// The media stack's data channel as the call core sees it: a channel whose
// life-cycle state can be asked. The engine implements it and hands channels
// out through rtc::scoped_refptr; the call core asks them on the session's
// signaling thread.

#include "api/ref_count.h"

namespace webrtc {

class DataChannelInterface : public rtc::RefCountInterface {
public:
  // The numbers are relied on by callers that compare states.
  enum DataState {
    kConnecting = 0,
    kOpen = 1,
    kClosing = 2,
    kClosed = 3,
  };

  virtual DataState state() const = 0;

protected:
  ~DataChannelInterface() override = default;
};

}  // namespace webrtc
