#pragma once

// One audio stream a sender sends, as the audio send-stream filter sees it.
// Implemented by the engine's audio senders; lives as long as its sender.

#include <string>

namespace webrtc {

class AudioSendStream {
public:
  struct Config {
    // The id of the track the stream sends; empty while it has none.
    std::string track_id;
  };

  // The stream's configuration; safe to call from the filter.
  virtual const Config& GetConfig() const = 0;

protected:
  virtual ~AudioSendStream() = default;
};

}  // namespace webrtc
