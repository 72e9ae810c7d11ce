#pragma once

// The page ChromiumPeer loads: a script that drives one RTCPeerConnection as
// the test's messages say and reports what happens. Constant text.
//
// To the page: {type: "add-media"} (fake camera and microphone, VP8 and Opus
// first), "create-offer" ({iceRestart}), "restart-ice", "offer" / "answer"
// ({sdp}), "candidate" ({candidate, sdpMid, sdpMLineIndex}), "send-data"
// ({label: "chat" | "negotiated", data} for text, {label, hex} for binary),
// "stats".
// From the page: "ready", "media-added", "offer", "answer", "answer-applied",
// "candidate", "end-of-candidates", "connection-state" / "ice-connection-state"
// ({state}), "track" ({kind, mid}), "data-channel" (opened by the far end),
// "data-channel-open", "data-channel-closed" ({label, origin}),
// "data-received" ({label, origin: "local" | "remote", data}; binary comes as
// data "[binary N bytes]" with its bytes in hex), "data-sent",
// "frames-decoded" ({framesDecoded, frameWidth, frameHeight of the last
// decoded video frame, totalSamplesReceived, ...}), "error"
// ({where, message}).
//
// The page owns two data channels from the start: "chat" (in-band) and
// "negotiated" (negotiated, id 1).

#include <string_view>

namespace interop {

std::string_view interopPageHtml();

}  // namespace interop
