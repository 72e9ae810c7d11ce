#pragma once

// What the screen-share encoder tests and benchmark drive it with and watch
// it through: a clock moved by hand, a frame source the test delivers from,
// one recorder behind both the encoder sink and the statistics observer
// (its callbacks land on the encoder queue while the test thread waits on
// it), screen-like frames, and the encoder wired as the call core wires it.

#include <atomic>
#include <climits>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "api/field_trials.h"
#include "api/make_ref_counted.h"
#include "api/task_queue/default_task_queue_factory.h"
#include "api/units/timestamp.h"
#include "api/video/i420_buffer.h"
#include "api/video/builtin_video_bitrate_allocator_factory.h"
#include "api/video/encoded_image.h"
#include "api/video/video_frame.h"
#include "api/video/video_source_interface.h"
#include "api/video/video_stream_encoder_interface.h"
#include "api/video_codecs/builtin_video_encoder_factory.h"
#include "system_wrappers/include/clock.h"
#include "video/config/encoder_stream_factory.h"
#include "video/video_stream_encoder.h"
#include "video/video_stream_encoder_observer.h"

namespace screencast_test {

class ManualClock : public webrtc::Clock {
public:
  webrtc::Timestamp CurrentTime() override { return webrtc::Timestamp::Micros(m_us.load()); }
  void advanceMs(int64_t ms) { m_us.fetch_add(ms * 1000); }

private:
  std::atomic<int64_t> m_us{1'000'000'000};
};

// Delivers on the calling thread to the one sink attached, as a capturer would.
class TestSource : public rtc::VideoSourceInterface<webrtc::VideoFrame> {
public:
  void AddOrUpdateSink(rtc::VideoSinkInterface<webrtc::VideoFrame>* sink, const rtc::VideoSinkWants& wants) override {
    std::lock_guard lock(m_mutex);
    m_sink = sink;
    m_wants = wants;
  }
  void RemoveSink(rtc::VideoSinkInterface<webrtc::VideoFrame>* sink) override {
    std::lock_guard lock(m_mutex);
    if (m_sink == sink) m_sink = nullptr;
  }
  void RequestRefreshFrame() override { ++refreshRequests; }

  void deliver(const webrtc::VideoFrame& frame) {
    std::lock_guard lock(m_mutex);
    if (m_sink) m_sink->OnFrame(frame);
  }
  bool hasSink() {
    std::lock_guard lock(m_mutex);
    return m_sink != nullptr;
  }
  rtc::VideoSinkWants wants() {
    std::lock_guard lock(m_mutex);
    return m_wants;
  }

  std::atomic<int> refreshRequests{0};

private:
  std::mutex m_mutex;
  rtc::VideoSinkInterface<webrtc::VideoFrame>* m_sink = nullptr;
  rtc::VideoSinkWants m_wants;
};

struct Image {
  webrtc::EncodedImage image;
  webrtc::CodecSpecificInfo info;
};

class Recorder : public webrtc::VideoStreamEncoderInterface::EncoderSink, public webrtc::VideoStreamEncoderObserver {
public:
  using DropReason = webrtc::VideoStreamEncoderObserver::DropReason;

  // Sink.
  Result OnEncodedImage(const webrtc::EncodedImage& image, const webrtc::CodecSpecificInfo* info) override {
    record([&] { images.push_back({image, info ? *info : webrtc::CodecSpecificInfo{}}); });
    return Result(Result::OK);
  }
  void OnDroppedFrame(webrtc::EncodedImageCallback::DropReason) override {
    record([&] { ++sinkDrops; });
  }
  void OnEncoderConfigurationChanged(std::vector<webrtc::VideoStream> streams, bool, 
                                     webrtc::VideoEncoderConfig::ContentType content, int minTransmitBps) override {
    record([&] {
      configurations.push_back(std::move(streams));
      contentType = content;
      minTransmitBitrateBps = minTransmitBps;
    });
  }
  void OnBitrateAllocationUpdated(const webrtc::VideoBitrateAllocation& allocation) override {
    record([&] { allocations.push_back(allocation); });
  }
  void OnVideoLayersAllocationUpdated(webrtc::VideoLayersAllocation) override {
    record([] {});
  }

  // Observer.
  void OnIncomingFrame(int, int) override { record([&] { ++incoming; }); }
  void OnSendEncodedImage(const webrtc::EncodedImage&, const webrtc::CodecSpecificInfo*) override {
    record([&] { ++sent; });
  }
  void OnEncoderImplementationChanged(webrtc::EncoderImplementation implementation) override {
    record([&] { implementationName = implementation.name; });
  }
  void OnFrameDropped(DropReason reason) override { record([&] { ++drops[reason]; }); }
  void OnEncoderReconfigured(const webrtc::VideoEncoderConfig&, const std::vector<webrtc::VideoStream>& streams) override {
    record([&] { streams.empty() ? ++failedConfigurations : ++goodConfigurations; });
  }
  void OnSuspendChange(bool suspended) override { record([&] { suspends.push_back(suspended); }); }
  void OnEncodedFrameTimeMeasured(int encodeMs, int usagePercent) override {
    record([&] {
      ++encodeTimeReports;
      lastEncodeMs = encodeMs;
      lastUsagePercent = usagePercent;
    });
  }

  // Waits (generously) until `done` holds under the recorder's lock.
  bool waitFor(const std::function<bool()>& done) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::seconds(60), done);
  }
  template <class F>
  auto read(F f) {
    std::lock_guard lock(m_mutex);
    return f();
  }
  int droppedTotal() const {
    int total = 0;
    for (const auto& [reason, count] : drops) total += count;
    return total;
  }
  int dropsOf(DropReason reason) const {
    const auto it = drops.find(reason);
    return it == drops.end() ? 0 : it->second;
  }
  // Frames the encoder has finished with one way or the other.
  int outcomes() const { return sent + droppedTotal(); }

  // Set once the encoder has stopped: any callback after that is a fault.
  std::atomic<bool> closed{false};
  std::atomic<int> lateCallbacks{0};

  std::vector<Image> images;
  int sinkDrops = 0;
  std::vector<std::vector<webrtc::VideoStream>> configurations;
  std::optional<webrtc::VideoEncoderConfig::ContentType> contentType;
  int minTransmitBitrateBps = -1;
  std::vector<webrtc::VideoBitrateAllocation> allocations;
  int incoming = 0;
  int sent = 0;
  std::string implementationName;
  std::map<DropReason, int> drops;
  int goodConfigurations = 0;
  int failedConfigurations = 0;
  std::vector<bool> suspends;
  int encodeTimeReports = 0;
  int lastEncodeMs = -1;
  int lastUsagePercent = -1;

private:
  template <class F>
  void record(F f) {
    if (closed.load()) ++lateCallbacks;
    {
      std::lock_guard lock(m_mutex);
      f();
    }
    m_changed.notify_all();
  }

  std::mutex m_mutex;
  std::condition_variable m_changed;
};

}  // namespace screencast_test

namespace screencast_test {

// A page of text in rows of small glyphs under a fixed title bar; the page
// scrolls four lines per frame, as a document being read would.
inline rtc::scoped_refptr<webrtc::I420Buffer> textScreen(int width, int height, int index) {
  auto buffer = webrtc::I420Buffer::Create(width, height);
  auto bits = [](uint32_t h) {
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return h ^ (h >> 15);
  };
  for (int y = 0; y < height; ++y) {
    const int scrolled = y + 4 * index;
    const int line = scrolled / 16;
    const int inLine = scrolled % 16;
    for (int x = 0; x < width; ++x) {
      uint8_t value = 235;
      if (y < 24) {
        value = 90;
      } else if (inLine >= 3 && inLine < 13 && x % 8 < 6) {
        const uint32_t glyph = bits(static_cast<uint32_t>(line) * 73856093u ^ static_cast<uint32_t>(x / 8) * 19349663u);
        const bool space = glyph % 5 == 0;
        const bool ink = !space && (bits(glyph ^ static_cast<uint32_t>((x % 8) * 16 + inLine)) & 1) != 0;
        value = ink ? 40 : 235;
      }
      buffer->MutableDataY()[y * buffer->StrideY() + x] = value;
    }
  }
  for (int y = 0; y < buffer->ChromaHeight(); ++y) {
    for (int x = 0; x < buffer->ChromaWidth(); ++x) {
      buffer->MutableDataU()[y * buffer->StrideU() + x] = y < 12 ? 160 : 128;
      buffer->MutableDataV()[y * buffer->StrideV() + x] = y < 12 ? 100 : 128;
    }
  }
  return buffer;
}

}  // namespace screencast_test

namespace screencast_test {

// The screen-share config the call core uses.
inline webrtc::VideoEncoderConfig screencastConfig(int maxQp = 56) {
  webrtc::VideoEncoderConfig config;
  config.codec_type = webrtc::kVideoCodecVP9;
  config.video_format = webrtc::SdpVideoFormat("VP9", {{"profile-id", "0"}});
  config.video_stream_factory = rtc::make_ref_counted<cricket::EncoderStreamFactory>("VP9", maxQp, true, true);
  config.content_type = webrtc::VideoEncoderConfig::ContentType::kScreen;
  webrtc::VideoCodecVP9 vp9 = webrtc::VideoEncoder::GetDefaultVp9Settings();
  vp9.denoisingOn = false;
  vp9.keyFrameInterval = INT_MAX;
  vp9.automaticResizeOn = false;
  config.encoder_specific_settings = rtc::make_ref_counted<webrtc::VideoEncoderConfig::Vp9EncoderSpecificSettings>(vp9);
  config.min_transmit_bitrate_bps = 400'000;
  config.max_bitrate_bps = 5'000'000;
  config.number_of_streams = 1;
  webrtc::VideoStream layer;
  layer.width = 3840;
  layer.height = 2160;
  layer.max_framerate = 5;
  layer.min_bitrate_bps = 60'000;
  layer.target_bitrate_bps = 3'000'000;
  layer.max_bitrate_bps = 5'000'000;
  layer.max_qp = maxQp;
  layer.num_temporal_layers = 1;
  layer.active = true;
  config.simulcast_layers = {layer};
  return config;
}

}  // namespace screencast_test

namespace screencast_test {

// One encoder wired as the call core wires it, on a hand-moved clock.
struct Harness {
  explicit Harness(webrtc::VideoEncoderConfig config = screencastConfig()) {
    webrtc::VideoStreamEncoderSettings settings(webrtc::VideoEncoder::Capabilities(false));
    settings.encoder_factory = encoders.get();
    settings.bitrate_allocator_factory = allocators.get();
    settings.experiment_cpu_load_estimator = false;
    auto queue = queues->CreateTaskQueue("ScreencastEncoderQueue", webrtc::TaskQueueFactory::Priority::NORMAL);
    auto overuse = std::make_unique<webrtc::OveruseFrameDetector>(&recorder);
    auto cadence = webrtc::FrameCadenceAdapterInterface::Create(&clock, queue.get(), fieldTrials);
    encoder = std::make_unique<webrtc::VideoStreamEncoder>(
        &clock, 5, &recorder, settings, std::move(overuse), std::move(cadence), std::move(queue),
        webrtc::BitrateAllocationCallbackType::kVideoBitrateAllocationWhenScreenSharing, fieldTrials);
    encoder->SetSource(&source, webrtc::DegradationPreference::MAINTAIN_RESOLUTION);
    encoder->SetSink(&recorder, false);
    encoder->ConfigureEncoder(std::move(config), 65'535);
  }
  ~Harness() { stop(); }

  void stop() {
    if (!encoder) return;
    encoder->Stop();
    recorder.closed = true;
    encoder.reset();
  }

  void setBitrate(int64_t bps) {
    const auto rate = webrtc::DataRate::BitsPerSec(bps);
    encoder->OnBitrateUpdated(rate, rate, rate, 0, 0, 0);
  }

  // Hands a frame stamped with the clock's time to the encoder, then moves
  // the clock on by `stepMs`.
  void deliver(const rtc::scoped_refptr<webrtc::I420Buffer>& buffer, int64_t stepMs = 200) {
    source.deliver(webrtc::VideoFrame::Builder()
                       .set_video_frame_buffer(buffer)
                       .set_timestamp_us(clock.TimeInMicroseconds())
                       .build());
    clock.advanceMs(stepMs);
    ++delivered;
  }

  // Waits until every frame delivered so far was encoded or dropped.
  bool waitSettled() { return recorder.waitFor([&] { return recorder.outcomes() == delivered; }); }

  webrtc::FieldTrials fieldTrials{""};
  std::unique_ptr<webrtc::TaskQueueFactory> queues = webrtc::CreateDefaultTaskQueueFactory();
  std::unique_ptr<webrtc::VideoEncoderFactory> encoders = webrtc::CreateBuiltinVideoEncoderFactory();
  std::unique_ptr<webrtc::VideoBitrateAllocatorFactory> allocators =
      webrtc::CreateBuiltinVideoBitrateAllocatorFactory();
  ManualClock clock;
  TestSource source;
  Recorder recorder;
  int delivered = 0;
  std::unique_ptr<webrtc::VideoStreamEncoder> encoder;
};

}  // namespace screencast_test
