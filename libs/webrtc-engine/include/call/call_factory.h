#pragma once

// The default call factory; see api/call/call_factory_interface.h.

#include "api/call/call_factory_interface.h"

namespace webrtc {

class CallFactory final : public CallFactoryInterface {};

}  // namespace webrtc
