#pragma once

// The video half of a sender: takes frames from the track as one of its
// sinks, drops them until the sender may send, and encodes the newest one on
// its own encoder thread with the encoder the negotiated codec calls for.
// The encoding parameters steer it: inactive stops encoding, the frame rate
// limit drops frames, the scale factor or requested resolution shrinks them,
// the target rate is min(loss-based estimate, max bitrate), and keeping the
// frame rate (degradation preference) stops the encoder skipping frames to
// meet its rate. Key-frame
// requests from the far end reach the encoder. Owned by its RtpSender;
// configured from the signaling thread, frames from the capture thread.

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "api/media_stream_interface.h"
#include "api/rtp_parameters.h"
#include "api/units/time_delta.h"
#include "api/video/video_frame.h"
#include "api/video_codecs/video_encoder.h"
#include "congestion/loss_based_bitrate_estimator.h"
#include "media/media_description.h"
#include "media/media_stream_counters.h"

namespace rtc {
class Thread;
}  // namespace rtc

namespace webrtc {
class VideoEncoderFactory;
}  // namespace webrtc

namespace webrtc_engine {

class SendChain;

class VideoSendStream : public rtc::VideoSinkInterface<webrtc::VideoFrame>, public webrtc::EncodedImageCallback {
public:
  static constexpr int64_t kDefaultMaxBitrateBps = 2'500'000;

  // `chain` outlives the stream (stop() ends every use of it).
  VideoSendStream(webrtc::VideoEncoderFactory* factory, const RtpCodec& codec, SendChain* chain, int maxPacketSize);
  ~VideoSendStream() override;
  VideoSendStream(const VideoSendStream&) = delete;
  VideoSendStream& operator=(const VideoSendStream&) = delete;

  // Signaling thread. Null detaches.
  void setTrack(rtc::scoped_refptr<webrtc::VideoTrackInterface> track);
  // Any thread; applied on the encoder thread.
  void setEncoding(const webrtc::RtpEncodingParameters& encoding,
                   std::optional<webrtc::DegradationPreference> preference);
  // Whether frames may go out (connected and negotiated); the first frame
  // after turning it on is a key frame.
  void setSending(bool sending);
  void requestKeyFrame();
  // One RTCP receiver report's view of the stream.
  void onReceiverReport(double fractionLost, std::optional<webrtc::TimeDelta> roundTrip);
  // Detaches from the track, releases the encoder and ends the thread.
  void stop();

  // Fills the encoder's part of the counters.
  void fillCounters(MediaStreamCounters& counters) const;

  void OnFrame(const webrtc::VideoFrame& frame) override;
  Result OnEncodedImage(const webrtc::EncodedImage& image, const webrtc::CodecSpecificInfo* info) override;

private:
  struct Encoding {
    webrtc::RtpEncodingParameters parameters;
    std::optional<webrtc::DegradationPreference> preference;
  };

  // Encoder thread.
  void encodePending();
  bool ensureEncoder(int width, int height);
  void updateRates();
  webrtc::VideoFrame scaled(const webrtc::VideoFrame& frame) const;
  bool dropForFrameRate();

  webrtc::VideoEncoderFactory* const m_factory;
  const RtpCodec m_codec;
  SendChain* const m_chain;
  const int m_maxPacketSize;
  std::unique_ptr<rtc::Thread> m_thread;

  std::mutex m_trackMutex;  // signaling thread against stop()
  rtc::scoped_refptr<webrtc::VideoTrackInterface> m_track;

  mutable std::mutex m_mutex;
  std::optional<webrtc::VideoFrame> m_pending;
  bool m_scheduled = false;
  Encoding m_encoding;
  std::atomic<bool> m_sending{false};
  std::atomic<bool> m_keyFrameRequested{true};
  std::atomic<bool> m_stopped{false};

  // Encoder thread only.
  std::unique_ptr<webrtc::VideoEncoder> m_encoder;
  bool m_encoderFailed = false;
  bool m_frameDropping = true;
  LossBasedBitrateEstimator m_estimator;
  std::optional<uint32_t> m_appliedRateBps;
  std::optional<double> m_appliedFramerate;
  int64_t m_lastEncodeUs = 0;
  Encoding m_applied;
  std::deque<int64_t> m_recentFramesUs;

  // Counters, read from any thread.
  std::atomic<uint64_t> m_framesEncoded{0};
  std::atomic<uint64_t> m_keyFramesEncoded{0};
  std::atomic<uint64_t> m_keyFramesRequested{0};
  std::atomic<int> m_width{0};
  std::atomic<int> m_height{0};
  std::atomic<double> m_framesPerSecond{0};
  mutable std::mutex m_nameMutex;
  std::string m_implementation;
};

}  // namespace webrtc_engine
