#pragma once

// What the statistics report is built from besides webrtcbin's "get-stats"
// reply: the negotiated descriptions (to tell which stream is which), the
// ICE and DTLS side of each transport as libnice and webrtcbin's transport
// objects see it, our data channels' counters and the media side's per
// stream counters. Plain values gathered on the signaling thread just
// before the report is built; any thread may read them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "media/media_stream_counters.h"

namespace webrtc {

struct StatsSources {
  struct Candidate {
    std::string address;
    int port = 0;
    std::string protocol;  // "udp", "tcp"
    std::string type;      // "host", "srflx", "prflx", "relay"
    uint32_t priority = 0;
    std::string foundation;
    std::string relatedAddress;  // empty for host candidates
    int relatedPort = 0;
    std::string tcpType;  // "active", "passive", "so"; empty for UDP
  };

  // One transport in use (several only without bundling).
  struct Transport {
    // GObject names of webrtcbin's DTLS and ICE transport objects; the ids of
    // the report's transport and candidate-pair objects derive from them as
    // webrtcbin's own ids do, so that its RTP objects point at ours.
    std::string dtlsName;
    std::string iceName;
    std::optional<std::string> dtlsState;  // W3C texts
    std::optional<std::string> dtlsRole;
    std::optional<std::string> iceState;
    std::optional<std::string> iceRole;
    std::optional<std::string> iceLocalUsernameFragment;
    std::optional<std::string> localCertificatePem;
    std::optional<std::string> remoteCertificatePem;
    std::optional<std::string> srtpCipher;

    std::vector<Candidate> localCandidates;
    std::vector<Candidate> remoteCandidates;
    // libnice's selected pair, when there is one.
    std::optional<Candidate> selectedLocal;
    std::optional<Candidate> selectedRemote;
    // "waiting", "in-progress", "succeeded", "failed" for the selected pair.
    std::optional<std::string> pairState;
    std::optional<uint64_t> pairPriority;

    // What went through the transport's ICE component (DTLS records: RTP,
    // RTCP, SCTP), counted from the moment counting started.
    std::optional<uint64_t> bytesSent;
    std::optional<uint64_t> bytesReceived;
    std::optional<uint64_t> packetsSent;
    std::optional<uint64_t> packetsReceived;
  };

  struct DataChannel {
    std::string label;
    std::string protocol;
    int id = -1;  // -1 until the SCTP stream id is known
    std::string state;
    bool wasOpened = false;
    uint32_t messagesSent = 0;
    uint64_t bytesSent = 0;
    uint32_t messagesReceived = 0;
    uint64_t bytesReceived = 0;
  };

  // SDP text of the current (else pending) descriptions; empty when none.
  std::string localDescription;
  std::string remoteDescription;
  std::vector<Transport> transports;
  // Our own channels; when set they replace what webrtcbin says about data
  // channels (webrtcbin 1.22 counts none of them).
  std::optional<std::vector<DataChannel>> dataChannels;
  std::vector<webrtc_engine::MediaStreamCounters> media;
};

}  // namespace webrtc
