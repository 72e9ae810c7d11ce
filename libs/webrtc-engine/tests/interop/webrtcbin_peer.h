#pragma once

// A bare GStreamer webrtcbin peer that proves the Chromium harness before our
// own peer connection exists: it sends VP8 (videotestsrc) and Opus
// (audiotestsrc), depayloads whatever arrives into app sinks and owns the data
// channels "chat" (in-band) and "negotiated" (id 1). ICE gathers on 127.0.0.1
// only. Owned by the test and driven from its thread; webrtcbin calls back on
// its own threads, which only record state and forward candidates.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace interop {

class WebrtcbinPeer {
public:
  // What the callbacks have seen so far.
  struct State {
    std::string connection_state = "new";
    std::map<std::string, std::vector<std::string>> received;  // by channel label
    std::set<std::string> open_channels;                        // own channels by label
    std::vector<std::string> remote_channels;                   // labels the far end opened
    std::vector<std::string> incoming_caps;                     // of webrtcbin's new src pads
    int video_buffers = 0;                                      // out of rtpvp8depay
    int audio_buffers = 0;                                      // out of rtpopusdepay
    std::vector<std::string> errors;
  };
  using CandidateSink = std::function<void(unsigned mline, const std::string& candidate)>;

  WebrtcbinPeer();
  ~WebrtcbinPeer();
  WebrtcbinPeer(const WebrtcbinPeer&) = delete;
  WebrtcbinPeer& operator=(const WebrtcbinPeer&) = delete;

  // Builds the pipeline and sets it playing; false with error() on failure.
  bool start();
  const std::string& error() const { return m_error; }

  // Called on webrtcbin's thread for every local candidate.
  void onLocalCandidate(CandidateSink sink);
  // Held until a remote description is set.
  void addRemoteCandidate(unsigned mline, const std::string& candidate);

  // Each sets the new description as the local one and returns its SDP.
  std::optional<std::string> createOffer();
  std::optional<std::string> createAnswer();
  // `type` is "offer" or "answer".
  bool setRemoteDescription(const std::string& type, const std::string& sdp);

  // Once; later calls do nothing.
  void createDataChannels();
  // Waits until the own channel `label` is open, then sends.
  bool sendData(const std::string& label, const std::string& text,
                std::chrono::milliseconds timeout = std::chrono::seconds(30));

  bool waitUntil(const std::function<bool(const State&)>& condition,
                 std::chrono::milliseconds timeout = std::chrono::seconds(30));
  State state() const;
  std::string diagnostics() const;

  // Callback entry points; public only for the C trampolines.
  struct Callbacks;

private:
  void fail(std::string what);
  void changed(const std::function<void(State&)>& update);
  std::optional<std::string> createDescription(const char* kind);

  std::string m_error;
  struct Gst;
  std::unique_ptr<Gst> m_gst;

  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  State m_state;
  bool m_closing = false;
  CandidateSink m_candidate_sink;
  bool m_have_remote = false;
  std::vector<std::pair<unsigned, std::string>> m_held_candidates;
};

}  // namespace interop
