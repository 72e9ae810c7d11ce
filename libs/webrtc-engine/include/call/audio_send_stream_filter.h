#pragma once

// Decides which audio send streams receive what the audio device captures.
// Without a filter every stream whose track is fed by the device's
// microphone source gets it; a refused stream sends silence instead.
// Consulted when a stream takes a microphone-fed track, on the thread that
// sets the track (the signaling thread). Reference counted; the voice
// engine keeps it.

#include "api/ref_count.h"
#include "call/audio_send_stream.h"

namespace webrtc {

class AudioSendStreamFilter : public rtc::RefCountInterface {
public:
  virtual bool accepts(AudioSendStream* stream) = 0;
};

}  // namespace webrtc
