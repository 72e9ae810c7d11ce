#pragma once

// What makes the media stack's call object. Over webrtcbin the transport,
// RTP and bandwidth machinery belong to each peer connection's pipeline, so
// the factory only stands for the caller's choice of the default one; the
// peer-connection factory takes it through its dependencies and keeps it.

#include <memory>

namespace webrtc {

class CallFactoryInterface {
public:
  virtual ~CallFactoryInterface() = default;
};

std::unique_ptr<CallFactoryInterface> CreateCallFactory();

}  // namespace webrtc
