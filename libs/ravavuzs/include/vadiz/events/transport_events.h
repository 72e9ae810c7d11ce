#pragma once

// Events of the signaling client, the WebRTC session, the audio code and the
// codecs, raised on their own threads. Only the SDK implementation subscribes
// to them, on the internal queue.

#include <cstdint>
#include <vector>

#include "vadiz/participant_key.h"
#include "vadiz/stream_key.h"

namespace vadiz::events {

struct DataChannelReset {
  // Kind of the data channel: 1 producer notification, 2 producer command,
  // 3 producer screen share, 4 consumer screen share, 5 animoji, 6 asr.
  std::int32_t kind = 0;
};

struct ParticipantAudioActivity {
  ParticipantKeyInternal participant;
  bool speaking = false;
};

struct SignalingConnection {
  bool connected = false;
  bool reconnectTimedOut = false;
};

struct ServerTransportReconnect {
  // False while the server transport's connections reconnect.
  bool connected = false;
};

struct DirectTransportReconnect {
  std::vector<ParticipantKeyInternal> peers;
  std::int64_t peerCount = 0;
};

struct AudioDeviceRestartRequest {};

struct KeyFrameRequest {
  VideoStreamKeyInternal streamKey;
};

// Connection states: 0 unknown, 1 connecting, 2 connected, 3 disconnecting,
// 4 failed, 5 timed out.
struct DirectTransportConnectionStateChanged {
  std::int32_t state = 0;
  // True while the direct topology is the target.
  bool desired = false;
};

struct ServerTransportConnectionStateChanged {
  std::int32_t state = 0;
  // True while the server topology is the target.
  bool desired = false;
};

struct TargetTopologyChanged {
  // 1 direct, 2 server.
  std::int32_t topology = 0;
};

struct MicrophoneStateChanged {
  bool enabled = false;
};

struct CameraStateChanged {
  bool enabled = false;
};

struct ScreencastStateChanged {
  bool enabled = false;
  // The fast (RTP) kind of screen sharing.
  bool fast = false;
};

}  // namespace vadiz::events
