#pragma once

// Why a call was hung up: sent in the "hangup" command and received in the
// "hungup" and "closed-conversation" notifications. One byte, 0 is UNKNOWN;
// on the wire each value is its upper-case text. Plain value, any thread.

#include <array>
#include <cstdint>
#include <string_view>

#include "vadiz/meta/enum_text.h"

namespace vadiz::signaling {

enum class HangupReason : std::uint8_t {
    UNKNOWN = 0,
    CANCELED = 1,
    REJECTED = 2,
    HUNGUP = 3,
    MISSED = 4,
    TIMEOUT = 5,
    BUSY = 6,
    FAILED = 7,
    REMOVED = 8,
    CALL_TIMEOUT = 9,
    SOCKET_CLOSED = 10,
    INITIALLY_CLOSED = 11,
    KILLED = 12,
    BANNED = 13,
    ANOTHER_DEVICE = 14,
    KILLED_WITHOUT_DELETE = 15,
    OBSOLETE_CLIENT = 16,
};

// Wire texts, found by the JSON field readers and writers.
constexpr auto enumTexts(HangupReason) {
    return std::array{
        meta::EnumText{HangupReason::CANCELED, "CANCELED"},
        meta::EnumText{HangupReason::REJECTED, "REJECTED"},
        meta::EnumText{HangupReason::HUNGUP, "HUNGUP"},
        meta::EnumText{HangupReason::MISSED, "MISSED"},
        meta::EnumText{HangupReason::TIMEOUT, "TIMEOUT"},
        meta::EnumText{HangupReason::BUSY, "BUSY"},
        meta::EnumText{HangupReason::FAILED, "FAILED"},
        meta::EnumText{HangupReason::REMOVED, "REMOVED"},
        meta::EnumText{HangupReason::CALL_TIMEOUT, "CALL_TIMEOUT"},
        meta::EnumText{HangupReason::SOCKET_CLOSED, "SOCKET_CLOSED"},
        meta::EnumText{HangupReason::INITIALLY_CLOSED, "INITIALLY_CLOSED"},
        meta::EnumText{HangupReason::KILLED, "KILLED"},
        meta::EnumText{HangupReason::BANNED, "BANNED"},
        meta::EnumText{HangupReason::ANOTHER_DEVICE, "ANOTHER_DEVICE"},
        meta::EnumText{HangupReason::KILLED_WITHOUT_DELETE, "KILLED_WITHOUT_DELETE"},
        meta::EnumText{HangupReason::OBSOLETE_CLIENT, "OBSOLETE_CLIENT"},
    };
}

// "UNKNOWN" for 0 and for any value above 16.
inline std::string_view toString(HangupReason value) { return meta::enumToText(value); }

// Exact, case-sensitive; any other text (lower case included) gives UNKNOWN.
inline HangupReason hangupReasonFromText(std::string_view text) { return meta::enumFromText<HangupReason>(text); }

} // namespace vadiz::signaling
