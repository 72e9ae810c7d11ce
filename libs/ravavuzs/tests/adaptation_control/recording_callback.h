#pragma once

// Test double of the WebRTC session's side of the video adaptation: records
// every call as a line ("limits 479700 640", "scalability L1T3", "reset") in a
// list the test keeps after handing the callback to the controller.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "vadiz/adaptation/video_adaptation_callback_interface.h"
#include "vadiz/meta/enum_text.h"

namespace vadiz::adaptation_test {

using Calls = std::vector<std::string>;

class RecordingCallback final : public adaptation::VideoAdaptationCallbackInterface {
public:
  explicit RecordingCallback(std::shared_ptr<Calls> calls) : m_calls(std::move(calls)) {}

  void setVideoLimits(const adaptation::VideoLimits& limits) override {
    m_calls->push_back("limits " + std::to_string(limits.maxBitrate) + " " + std::to_string(limits.maxDimension));
  }
  void setScalabilityMode(VideoScalabilityMode mode) override {
    m_calls->push_back("scalability " + std::string(meta::enumToText(mode)));
  }
  void resetVideoSettings() override { m_calls->push_back("reset"); }

private:
  std::shared_ptr<Calls> m_calls;
};

// The calls recorded since the last take, and forgets them.
inline Calls take(const std::shared_ptr<Calls>& calls) { return std::exchange(*calls, {}); }

}  // namespace vadiz::adaptation_test
