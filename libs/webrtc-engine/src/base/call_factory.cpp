#include "call/call_factory.h"

namespace webrtc {

std::unique_ptr<CallFactoryInterface> CreateCallFactory() { return std::make_unique<CallFactory>(); }

}  // namespace webrtc
