#include "media_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numbers>

#include "api/make_ref_counted.h"
#include "api/task_queue/default_task_queue_factory.h"
#include "api/video/i420_buffer.h"
#include "api/video_codecs/builtin_video_encoder_factory.h"
#include "api/video_codecs/video_decoder_factory.h"
#include "pc/local_audio_source.h"
#include "rtc_base/network_constants.h"

namespace webrtc::test {

namespace {

bool sameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Forwards to one of our encoders and tells the log what went through.
class RecordingEncoder : public VideoEncoder, public EncodedImageCallback {
public:
  RecordingEncoder(std::unique_ptr<VideoEncoder> inner, std::shared_ptr<EncoderLog> log)
      : m_inner(std::move(inner)), m_log(std::move(log)) {
    ++m_log->encoders;
  }

  int InitEncode(const VideoCodec* settings, const Settings& encoderSettings) override {
    m_log->frameDropping = settings->GetFrameDropEnabled() ? 1 : 0;
    return m_inner->InitEncode(settings, encoderSettings);
  }
  int32_t RegisterEncodeCompleteCallback(EncodedImageCallback* callback) override {
    m_callback = callback;
    return m_inner->RegisterEncodeCompleteCallback(this);
  }
  int32_t Release() override { return m_inner->Release(); }
  int32_t Encode(const VideoFrame& frame, const std::vector<VideoFrameType>* types) override {
    ++m_log->encodes;
    if (m_paused) ++m_log->encodesWhilePaused;
    if (types != nullptr && !types->empty() && types->front() == VideoFrameType::kVideoFrameKey) {
      ++m_log->keyFrameRequests;
    }
    return m_inner->Encode(frame, types);
  }
  void SetRates(const RateControlParameters& parameters) override {
    const uint32_t target = parameters.target_bitrate.get_sum_bps();
    m_paused = target == 0;
    if (m_paused) ++m_log->pauses;
    m_log->lastTargetBps = target;
    m_inner->SetRates(parameters);
  }
  EncoderInfo GetEncoderInfo() const override { return m_inner->GetEncoderInfo(); }

  Result OnEncodedImage(const EncodedImage& image, const CodecSpecificInfo* info) override {
    if (image.IsKey()) ++m_log->keyFrames;
    return m_callback != nullptr ? m_callback->OnEncodedImage(image, info) : Result(Result::OK);
  }

private:
  const std::unique_ptr<VideoEncoder> m_inner;
  const std::shared_ptr<EncoderLog> m_log;
  EncodedImageCallback* m_callback = nullptr;
  bool m_paused = false;
};

}  // namespace

// --- RecordingEncoderFactory

RecordingEncoderFactory::RecordingEncoderFactory(std::string codec, std::shared_ptr<EncoderLog> log)
    : m_codec(std::move(codec)), m_log(std::move(log)), m_builtin(CreateBuiltinVideoEncoderFactory()) {}

std::vector<SdpVideoFormat> RecordingEncoderFactory::GetSupportedFormats() const {
  std::vector<SdpVideoFormat> formats;
  for (const SdpVideoFormat& format : m_builtin->GetSupportedFormats()) {
    if (sameName(format.name, m_codec)) formats.push_back(format);
  }
  return formats;
}

std::unique_ptr<VideoEncoder> RecordingEncoderFactory::CreateVideoEncoder(const SdpVideoFormat& format) {
  std::unique_ptr<VideoEncoder> inner = m_builtin->CreateVideoEncoder(format);
  if (!inner) return nullptr;
  return std::make_unique<RecordingEncoder>(std::move(inner), m_log);
}

// --- feeders

VideoFeeder::VideoFeeder(rtc::scoped_refptr<TestVideoSource> source, int width, int height)
    : m_source(std::move(source)) {
  m_thread = std::thread([this, width, height] {
    auto next = std::chrono::steady_clock::now();
    for (int n = 0; !m_stop; ++n) {
      rtc::scoped_refptr<I420Buffer> buffer = I420Buffer::Create(width, height);
      // A diagonal ramp that moves: something for the encoder to code.
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) buffer->MutableDataY()[y * buffer->StrideY() + x] = static_cast<uint8_t>(x + y + n * 4);
      }
      for (int y = 0; y < height / 2; ++y) {
        for (int x = 0; x < width / 2; ++x) {
          buffer->MutableDataU()[y * buffer->StrideU() + x] = static_cast<uint8_t>(128 + (x & 16));
          buffer->MutableDataV()[y * buffer->StrideV() + x] = static_cast<uint8_t>(128 - (y & 16));
        }
      }
      const auto now = std::chrono::steady_clock::now();
      m_source->deliver(VideoFrame::Builder()
                            .set_video_frame_buffer(buffer)
                            .set_timestamp_us(std::chrono::duration_cast<std::chrono::microseconds>(
                                                  now.time_since_epoch())
                                                  .count())
                            .build());
      ++m_pushed;
      next += std::chrono::milliseconds(33);
      std::this_thread::sleep_until(next);
    }
  });
}

VideoFeeder::~VideoFeeder() {
  m_stop = true;
  m_thread.join();
}

AudioFeeder::AudioFeeder(rtc::scoped_refptr<AudioSourceInterface> source) : m_source(std::move(source)) {
  m_thread = std::thread([this] {
    auto* local = static_cast<LocalAudioSource*>(m_source.get());
    constexpr int kRate = 48000;
    std::vector<int16_t> chunk(kRate / 100);
    auto next = std::chrono::steady_clock::now();
    for (int64_t sample = 0; !m_stop;) {
      for (int16_t& value : chunk) {
        value = static_cast<int16_t>(8000 * std::sin(2 * std::numbers::pi * kFrequencyHz * sample++ / kRate));
      }
      local->OnCapturedAudio(chunk.data(), kRate, 1, chunk.size());
      ++m_pushed;
      next += std::chrono::milliseconds(10);
      std::this_thread::sleep_until(next);
    }
  });
}

AudioFeeder::~AudioFeeder() {
  m_stop = true;
  m_thread.join();
}

// --- sinks

void FrameSink::OnFrame(const VideoFrame& frame) {
  std::lock_guard lock(m_mutex);
  ++m_frames;
  m_width = frame.width();
  m_height = frame.height();
  m_packets = frame.packet_infos();
  rtc::scoped_refptr<I420BufferInterface> buffer = frame.video_frame_buffer()->ToI420();
  double sum = 0;
  for (int y = 0; y < buffer->height(); ++y) {
    for (int x = 0; x < buffer->width(); ++x) sum += buffer->DataY()[y * buffer->StrideY() + x];
  }
  m_luma = sum / (buffer->width() * buffer->height());
}

double FrameSink::lastLuma() const {
  std::lock_guard lock(m_mutex);
  return m_luma;
}

int FrameSink::frames() const {
  std::lock_guard lock(m_mutex);
  return m_frames;
}

int FrameSink::width() const {
  std::lock_guard lock(m_mutex);
  return m_width;
}

int FrameSink::height() const {
  std::lock_guard lock(m_mutex);
  return m_height;
}

RtpPacketInfos FrameSink::lastPackets() const {
  std::lock_guard lock(m_mutex);
  return m_packets;
}

void PcmSink::OnData(const void* audio_data, int bits_per_sample, int sample_rate, size_t number_of_channels,
                     size_t number_of_frames) {
  if (bits_per_sample != 16 || number_of_channels == 0) return;
  const auto* samples = static_cast<const int16_t*>(audio_data);
  std::lock_guard lock(m_mutex);
  ++m_chunks;
  m_sampleRate = sample_rate;
  m_frames = number_of_frames;
  for (size_t frame = 0; frame < number_of_frames; ++frame) {
    int sum = 0;
    for (size_t c = 0; c < number_of_channels; ++c) sum += samples[frame * number_of_channels + c];
    m_samples.push_back(static_cast<int16_t>(sum / static_cast<int>(number_of_channels)));
  }
  const size_t keep = static_cast<size_t>(sample_rate);
  if (m_samples.size() > keep) m_samples.erase(m_samples.begin(), m_samples.end() - static_cast<std::ptrdiff_t>(keep));
}

int PcmSink::chunks() const {
  std::lock_guard lock(m_mutex);
  return m_chunks;
}

int PcmSink::sampleRate() const {
  std::lock_guard lock(m_mutex);
  return m_sampleRate;
}

size_t PcmSink::framesPerChunk() const {
  std::lock_guard lock(m_mutex);
  return m_frames;
}

std::vector<int16_t> PcmSink::lastSecond() const {
  std::lock_guard lock(m_mutex);
  return m_samples;
}

// --- MediaObserver

void MediaObserver::OnTrack(rtc::scoped_refptr<RtpTransceiverInterface> transceiver) {
  EXPECT_TRUE(m_thread->IsCurrent());
  EXPECT_NE(transceiver, nullptr);
  if (transceiver) {
    EXPECT_NE(transceiver->receiver(), nullptr);
  }
  std::lock_guard lock(m_trackMutex);
  ++m_tracks;
}

void MediaObserver::OnAddTrack(rtc::scoped_refptr<RtpReceiverInterface> receiver,
                               const std::vector<rtc::scoped_refptr<MediaStreamInterface>>& streams) {
  EXPECT_TRUE(m_thread->IsCurrent());
  Added entry{receiver, {}};
  for (const auto& stream : streams) entry.streamIds.push_back(stream->id());
  std::lock_guard lock(m_trackMutex);
  m_added.push_back(std::move(entry));
}

std::vector<MediaObserver::Added> MediaObserver::added() const {
  std::lock_guard lock(m_trackMutex);
  return m_added;
}

void MediaObserver::OnRemoveTrack(rtc::scoped_refptr<RtpReceiverInterface>) {
  EXPECT_TRUE(m_thread->IsCurrent());
  std::lock_guard lock(m_trackMutex);
  ++m_removed;
}

int MediaObserver::removedTracks() const {
  std::lock_guard lock(m_trackMutex);
  return m_removed;
}

int MediaObserver::tracks() const {
  std::lock_guard lock(m_trackMutex);
  return m_tracks;
}

rtc::scoped_refptr<RtpReceiverInterface> MediaObserver::receiverOf(cricket::MediaType kind) const {
  std::lock_guard lock(m_trackMutex);
  for (const Added& entry : m_added) {
    if (entry.receiver->media_type() == kind) return entry.receiver;
  }
  return nullptr;
}

// --- MediaPair

MediaPair::MediaPair(const std::string& codec) : m_signaling(rtc::Thread::Create()) {
  m_signaling->SetName("test-signaling", nullptr);
  m_signaling->Start();
  for (MediaPeer* peer : {&a, &b}) {
    peer->factory = CreatePeerConnectionFactory(nullptr, nullptr, m_signaling.get(), CreateDefaultTaskQueueFactory(),
                                                nullptr,
                                                std::make_unique<RecordingEncoderFactory>(codec, peer->encoderLog),
                                                nullptr);
    if (!peer->factory) {
      ADD_FAILURE() << "no peer-connection factory";
      return;
    }
    PeerConnectionFactoryInterface::Options options;
    options.network_ignore_mask =
        rtc::ADAPTER_TYPE_ETHERNET | rtc::ADAPTER_TYPE_WIFI | rtc::ADAPTER_TYPE_CELLULAR | rtc::ADAPTER_TYPE_VPN;
    peer->factory->SetOptions(options);
    auto observer = std::make_unique<MediaObserver>(m_signaling.get());
    peer->media = observer.get();
    peer->observer = std::move(observer);
    MediaPeer* far = &other(*peer);
    peer->observer->candidateSink = [this, far](const IceCandidateInterface& candidate) { forward(*far, candidate); };
    auto created = peer->factory->CreatePeerConnectionOrError(LoopbackConfiguration(),
                                                              PeerConnectionDependencies(peer->observer.get()));
    if (!created.ok()) {
      ADD_FAILURE() << created.error().message();
      continue;
    }
    peer->pc = created.MoveValue();
  }
}

MediaPair::~MediaPair() {
  for (MediaPeer* peer : {&a, &b}) {
    if (peer->pc) peer->pc->Close();
  }
  m_videoFeeders.clear();
  m_audioFeeders.clear();
  m_tracks.clear();
  m_signaling->BlockingCall([this] {
    a.pendingCandidates.clear();
    b.pendingCandidates.clear();
  });
  for (MediaPeer* peer : {&a, &b}) {
    peer->pc = nullptr;
    peer->factory = nullptr;
  }
  m_signaling->Stop();
}

rtc::scoped_refptr<RtpSenderInterface> MediaPair::AddVideo(MediaPeer& peer, const std::string& id,
                                                           const std::string& stream,
                                                           const std::vector<RtpEncodingParameters>& encodings) {
  auto source = rtc::make_ref_counted<TestVideoSource>();
  rtc::scoped_refptr<VideoTrackInterface> track = peer.factory->CreateVideoTrack(source, id);
  if (!track) {
    ADD_FAILURE() << "no video track";
    return nullptr;
  }
  m_tracks.push_back(track);
  auto added = peer.pc->AddTrack(track, {stream}, encodings);
  EXPECT_TRUE(added.ok()) << added.error().message();
  m_videoFeeders.push_back(std::make_unique<VideoFeeder>(source, 320, 240));
  return added.ok() ? added.MoveValue() : nullptr;
}

rtc::scoped_refptr<RtpSenderInterface> MediaPair::AddAudio(MediaPeer& peer, const std::string& id,
                                                           const std::string& stream) {
  rtc::scoped_refptr<AudioSourceInterface> source = peer.factory->CreateAudioSource(cricket::AudioOptions());
  rtc::scoped_refptr<AudioTrackInterface> track = peer.factory->CreateAudioTrack(id, source.get());
  if (!track) {
    ADD_FAILURE() << "no audio track";
    return nullptr;
  }
  m_tracks.push_back(track);
  auto added = peer.pc->AddTrack(track, {stream});
  EXPECT_TRUE(added.ok()) << added.error().message();
  m_audioFeeders.push_back(std::make_unique<AudioFeeder>(source));
  return added.ok() ? added.MoveValue() : nullptr;
}

void MediaPair::forward(MediaPeer& to, const IceCandidateInterface& candidate) {
  std::string text;
  candidate.ToString(&text);
  SdpParseError error;
  std::unique_ptr<IceCandidateInterface> copy(
      CreateIceCandidate(candidate.sdp_mid(), candidate.sdp_mline_index(), text, &error));
  if (!copy) {
    ADD_FAILURE() << "local candidate does not parse: " << text << ": " << error.description;
    return;
  }
  if (!to.pc || to.pc->remote_description() == nullptr) {
    to.pendingCandidates.push_back(std::move(copy));
    return;
  }
  to.pc->AddIceCandidate(std::move(copy), [&to](RTCError result) {
    if (!result.ok()) ++to.candidateErrors;
  });
}

void MediaPair::flushPending(MediaPeer& peer) {
  m_signaling->BlockingCall([&] {
    auto pending = std::move(peer.pendingCandidates);
    peer.pendingCandidates.clear();
    for (auto& candidate : pending) {
      peer.pc->AddIceCandidate(std::move(candidate), [&peer](RTCError result) {
        if (!result.ok()) ++peer.candidateErrors;
      });
    }
  });
}

void MediaPair::Negotiate(MediaPeer& offerer, const std::function<void()>& beforeAnswer) {
  MediaPeer& answerer = other(offerer);
  auto offer = CreateOffer(signaling(), *offerer.pc);
  ASSERT_TRUE(offer.ok()) << offer.error().message();
  const std::string offerText = ToText(*offer.value());
  ASSERT_TRUE(SetLocal(signaling(), *offerer.pc, offer.MoveValue()).ok());
  SdpParseError error;
  auto remoteOffer = CreateSessionDescription(SdpType::kOffer, offerText, &error);
  ASSERT_NE(remoteOffer, nullptr) << error.description;
  const RTCError setRemote = SetRemote(signaling(), *answerer.pc, std::move(remoteOffer));
  ASSERT_TRUE(setRemote.ok()) << setRemote.message();
  flushPending(answerer);
  if (beforeAnswer) beforeAnswer();
  auto answer = CreateAnswer(signaling(), *answerer.pc);
  ASSERT_TRUE(answer.ok()) << answer.error().message();
  const std::string answerText = ToText(*answer.value());
  const RTCError setLocal = SetLocal(signaling(), *answerer.pc, answer.MoveValue());
  ASSERT_TRUE(setLocal.ok()) << setLocal.message();
  auto remoteAnswer = CreateSessionDescription(SdpType::kAnswer, answerText, &error);
  ASSERT_NE(remoteAnswer, nullptr) << error.description;
  const RTCError setAnswer = SetRemote(signaling(), *offerer.pc, std::move(remoteAnswer));
  ASSERT_TRUE(setAnswer.ok()) << setAnswer.message();
  flushPending(offerer);
}

bool MediaPair::WaitConnected() {
  return WaitUntil([this] {
    return a.pc->peer_connection_state() == PeerConnectionInterface::PeerConnectionState::kConnected &&
           b.pc->peer_connection_state() == PeerConnectionInterface::PeerConnectionState::kConnected;
  });
}

}  // namespace webrtc::test
