#pragma once

// The description of the application that embeds the call SDK. Plain value,
// copied freely.

#include <cstdint>
#include <string>

namespace vadiz {

struct ApplicationConfig {
    std::string applicationVersion;
    std::string locale;
    // The form of every participant key handed to the application: 0 the
    // service's internal keys, 1 external keys, 2 Orbo keys.
    std::uint8_t participantKeyKind = 0;
};

}  // namespace vadiz
