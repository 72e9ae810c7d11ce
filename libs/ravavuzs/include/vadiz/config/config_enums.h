#pragma once

#include <array>
#include <cstdint>

#include "vadiz/meta/enum_text.h"

namespace vadiz {

// Enumerations of the call configuration documents, read and written as their
// texts; an unknown text reads as UNKNOWN (0).

enum class ScalabilityMode : std::uint8_t { UNKNOWN = 0, L1T1 = 1, L1T2 = 2, L1T3 = 3 };

constexpr auto enumTexts(ScalabilityMode) {
    return std::array{meta::EnumText{ScalabilityMode::L1T1, "L1T1"},
                      meta::EnumText{ScalabilityMode::L1T2, "L1T2"},
                      meta::EnumText{ScalabilityMode::L1T3, "L1T3"}};
}

// The name the video adaptation code knows the same modes by.
using VideoScalabilityMode = ScalabilityMode;

enum class BundlePolicy : std::uint8_t { UNKNOWN = 0, BALANCED = 1, MAX_BUNDLE = 2, MAX_COMPAT = 3 };

constexpr auto enumTexts(BundlePolicy) {
    return std::array{meta::EnumText{BundlePolicy::BALANCED, "BALANCED"},
                      meta::EnumText{BundlePolicy::MAX_BUNDLE, "MAX_BUNDLE"},
                      meta::EnumText{BundlePolicy::MAX_COMPAT, "MAX_COMPAT"}};
}

enum class RtcpMuxPolicy : std::uint8_t { UNKNOWN = 0, NEGOTIATE = 1, REQUIRE = 2 };

constexpr auto enumTexts(RtcpMuxPolicy) {
    return std::array{meta::EnumText{RtcpMuxPolicy::NEGOTIATE, "NEGOTIATE"},
                      meta::EnumText{RtcpMuxPolicy::REQUIRE, "REQUIRE"}};
}

}  // namespace vadiz
