#pragma once

// What the application asks of the SDK when it initialises it
// (vadiz::VadizSDK::init). The signaling client keeps a copy and announces
// the capability switches to the server. Plain value, copied freely.
//
// Only the capability switches exist so far; the SDK's other start-up
// settings join them, ahead of the switches, when the SDK facade is built.

namespace vadiz {

struct SDKInitSettings {
  bool capability2 = false;
  bool capability9 = false;
  bool capability6 = false;
  bool capability8 = false;
  bool capability10 = false;
  bool capability15 = false;

  friend bool operator==(const SDKInitSettings&, const SDKInitSettings&) = default;
};

}  // namespace vadiz
