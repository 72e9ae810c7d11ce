#pragma once

// The video half of a receiver: decodes the frames of its m-section with
// the decoder the codec calls for (made when the first frame of a codec
// arrives) and hands each picture, carrying the RTP packets it came from, to
// the remote track's source. A frame that cannot be decoded asks the sender
// for a key frame, as does the track's RequestRefreshFrame. Shared like its
// base; frames arrive on streaming threads, one at a time.

#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "api/scoped_refptr.h"
#include "api/video_codecs/video_decoder.h"
#include "media/receive_stream.h"
#include "tracks/remote_video_source.h"

namespace webrtc {
class VideoDecoderFactory;
}  // namespace webrtc

namespace webrtc_engine {

class VideoReceiveStream : public ReceiveStream, public webrtc::DecodedImageCallback {
public:
  VideoReceiveStream(std::string mid, webrtc::VideoDecoderFactory* factory);
  ~VideoReceiveStream() override;

  const rtc::scoped_refptr<RemoteVideoSource>& source() const { return m_source; }

  void onFrame(const RtpCodec& codec, const Frame& frame) override;
  void close() override;

  int32_t Decoded(webrtc::VideoFrame& frame) override;

protected:
  void fillCounters(MediaStreamCounters& counters) const override;

private:
  bool ensureDecoder(const RtpCodec& codec);
  // At most one request per interval: a burst of bad frames is one loss.
  void requestKeyFrameLimited();

  webrtc::VideoDecoderFactory* const m_factory;
  const rtc::scoped_refptr<RemoteVideoSource> m_source;

  mutable std::mutex m_decodeMutex;
  std::unique_ptr<webrtc::VideoDecoder> m_decoder;
  std::string m_decoderCodec;  // name and payload type it was made for
  std::string m_implementation;
  const Frame* m_current = nullptr;
  std::optional<std::chrono::steady_clock::time_point> m_lastRequest;
  std::deque<std::chrono::steady_clock::time_point> m_recent;

  std::atomic<uint64_t> m_framesDecoded{0};
  std::atomic<uint64_t> m_keyFramesDecoded{0};
  std::atomic<int> m_width{0};
  std::atomic<int> m_height{0};
  std::atomic<double> m_framesPerSecond{0};
};

}  // namespace webrtc_engine
