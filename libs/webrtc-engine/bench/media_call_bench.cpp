// A one-way 640x360 VP8 call between two peers in one process over
// 127.0.0.1: through our peer connection (our encoder and decoder around
// webrtcbin), and the same call on two bare webrtcbins with GStreamer's own
// vp8enc/vp8dec. Measured: CreateOffer to the first decoded frame on the far
// side, and process CPU seconds per wall second while frames flow. The last
// lines print the engine / bare ratios.

#include <benchmark/benchmark.h>
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/webrtc/webrtc.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <thread>

#include "api/make_ref_counted.h"
#include "media_test_support.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kTimeout = std::chrono::seconds(20);
constexpr auto kCallLength = std::chrono::seconds(3);
constexpr int kWidth = 640;
constexpr int kHeight = 360;

struct Means {
  double firstFrame = 0;
  double cpuPerSecond = 0;
  double framesPerSecond = 0;
};
Means g_engine;
Means g_gst;

double processCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Counts frames and notes when the first one came; nothing else, so that the
// engine's side costs what the bare side's appsink costs.
class CountingSink : public rtc::VideoSinkInterface<webrtc::VideoFrame> {
public:
  void OnFrame(const webrtc::VideoFrame& frame) override {
    m_height = frame.height();
    count();
  }
  void count() {
    if (m_frames.fetch_add(1) == 0) m_first.store(Clock::now().time_since_epoch().count());
  }
  int frames() const { return m_frames.load(); }
  // Of the last frame: what the far side decoded, in case the sender scaled.
  int height() const { return m_height.load(); }
  void setHeight(int height) { m_height = height; }
  // Waits for the first frame; its time, or nothing after the time-out.
  std::optional<Clock::time_point> waitFirst() const {
    const auto deadline = Clock::now() + kTimeout;
    while (m_frames.load() == 0) {
      if (Clock::now() > deadline) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return Clock::time_point(Clock::duration(m_first.load()));
  }

private:
  std::atomic<int> m_frames{0};
  std::atomic<Clock::rep> m_first{0};
  std::atomic<int> m_height{0};
};

// --- through our peer connection

// A pair with a 640x360 track from `a` to `b`, negotiated, the far track's
// frames counted. Construction returns when the offer/answer round is done.
class EngineCall {
public:
  EngineCall() {
    auto source = rtc::make_ref_counted<webrtc::test::TestVideoSource>();
    m_track = m_pair.a.factory->CreateVideoTrack(source, "video");
    if (!m_track || !m_pair.a.pc->AddTrack(m_track, {"stream"}).ok()) throw std::runtime_error("no video track");
    m_feeder = std::make_unique<webrtc::test::VideoFeeder>(source, kWidth, kHeight);
  }
  ~EngineCall() {
    if (m_remote) m_remote->RemoveSink(&sink);
    m_feeder.reset();
  }

  // Returns when the offer/answer round is done.
  void Negotiate() {
    m_pair.Negotiate(m_pair.a, [this] {
      // The sink goes on as soon as the far track exists, before the answer.
      rtc::scoped_refptr<webrtc::RtpReceiverInterface> receiver;
      webrtc::test::WaitUntil([&] {
        receiver = m_pair.b.media->receiverOf(cricket::MEDIA_TYPE_VIDEO);
        return receiver != nullptr;
      });
      if (!receiver) throw std::runtime_error("no remote video track");
      m_remote = rtc::scoped_refptr<webrtc::VideoTrackInterface>(
          static_cast<webrtc::VideoTrackInterface*>(receiver->track().release()));
      m_remote->AddOrUpdateSink(&sink, rtc::VideoSinkWants());
    });
    if (!m_remote) throw std::runtime_error("negotiation failed");
  }

  CountingSink sink;

private:
  webrtc::test::MediaPair m_pair{"VP8"};
  rtc::scoped_refptr<webrtc::VideoTrackInterface> m_track;
  rtc::scoped_refptr<webrtc::VideoTrackInterface> m_remote;
  std::unique_ptr<webrtc::test::VideoFeeder> m_feeder;
};

// --- on bare webrtcbin

// Sender: videotestsrc ! vp8enc ! rtpvp8pay ! webrtcbin. Receiver: a bare
// webrtcbin whose pad gets rtpvp8depay ! vp8dec ! appsink. The test picture
// scrolls so that, like the engine's feeder, every frame changes; cpu-used
// matches what our VP8 encoder sets for camera video.
class GstCall {
public:
  GstCall() {
    GError* error = nullptr;
    m_sender = gst_parse_launch(
        "videotestsrc is-live=true horizontal-speed=4 "
        "! video/x-raw,format=I420,width=640,height=360,framerate=30/1 "
        "! vp8enc deadline=1 cpu-used=-6 ! rtpvp8pay pt=96 picture-id-mode=15-bit "
        "! application/x-rtp,media=video,encoding-name=VP8,payload=96,clock-rate=90000 "
        "! webrtcbin name=w bundle-policy=max-bundle",
        &error);
    if (m_sender == nullptr) {
      const std::string message = error != nullptr ? error->message : "parse failed";
      g_clear_error(&error);
      throw std::runtime_error(message);
    }
    m_sendBin = gst_bin_get_by_name(GST_BIN(m_sender), "w");
    m_receiver = gst_pipeline_new(nullptr);
    m_receiveBin = gst_element_factory_make("webrtcbin", nullptr);
    g_object_set(m_receiveBin, "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE, nullptr);
    gst_bin_add(GST_BIN(m_receiver), m_receiveBin);
    gst_object_ref(m_receiveBin);
    for (GstElement* bin : {m_sendBin, m_receiveBin}) {
      GstObject* ice = nullptr;
      g_object_get(bin, "ice-agent", &ice, nullptr);
      g_object_set(ice, "ice-tcp", FALSE, nullptr);
      gboolean added = FALSE;
      g_signal_emit_by_name(ice, "add-local-ip-address", "127.0.0.1", &added);
      gst_object_unref(ice);
    }
    g_signal_connect(m_sendBin, "on-ice-candidate", G_CALLBACK(onCandidate), m_receiveBin);
    g_signal_connect(m_receiveBin, "on-ice-candidate", G_CALLBACK(onCandidate), m_sendBin);
    g_signal_connect(m_receiveBin, "pad-added", G_CALLBACK(onPad), this);
    gst_element_set_state(m_receiver, GST_STATE_PLAYING);
    gst_element_set_state(m_sender, GST_STATE_PLAYING);
  }
  ~GstCall() {
    g_signal_handlers_disconnect_by_data(m_sendBin, m_receiveBin);
    g_signal_handlers_disconnect_by_data(m_receiveBin, m_sendBin);
    g_signal_handlers_disconnect_by_data(m_receiveBin, this);
    gst_element_set_state(m_sender, GST_STATE_NULL);
    gst_element_set_state(m_receiver, GST_STATE_NULL);
    gst_object_unref(m_sendBin);
    gst_object_unref(m_receiveBin);
    gst_object_unref(m_sender);
    gst_object_unref(m_receiver);
  }

  void Negotiate() {
    GstWebRTCSessionDescription* offer = create(m_sendBin, true);
    set(m_sendBin, true, offer);
    set(m_receiveBin, false, offer);
    GstWebRTCSessionDescription* answer = create(m_receiveBin, false);
    set(m_receiveBin, true, answer);
    set(m_sendBin, false, answer);
    gst_webrtc_session_description_free(offer);
    gst_webrtc_session_description_free(answer);
  }

  CountingSink sink;

private:
  static void onCandidate(GstElement*, guint mline, gchar* candidate, gpointer far) {
    g_signal_emit_by_name(static_cast<GstElement*>(far), "add-ice-candidate", mline, candidate);
  }

  // Streaming thread.
  static void onPad(GstElement*, GstPad* pad, gpointer data) {
    if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC) return;
    auto* self = static_cast<GstCall*>(data);
    GstElement* depay = gst_element_factory_make("rtpvp8depay", nullptr);
    GstElement* decoder = gst_element_factory_make("vp8dec", nullptr);
    GstElement* appsink = gst_element_factory_make("appsink", nullptr);
    g_object_set(appsink, "sync", FALSE, nullptr);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = [](GstAppSink* sink, gpointer user) -> GstFlowReturn {
      auto* self = static_cast<GstCall*>(user);
      GstSample* sample = gst_app_sink_pull_sample(sink);
      if (sample != nullptr) {
        int height = 0;
        GstCaps* caps = gst_sample_get_caps(sample);
        if (caps != nullptr) gst_structure_get_int(gst_caps_get_structure(caps, 0), "height", &height);
        self->sink.setHeight(height);
        gst_sample_unref(sample);
      }
      self->sink.count();
      return GST_FLOW_OK;
    };
    gst_app_sink_set_callbacks(GST_APP_SINK(appsink), &callbacks, self, nullptr);
    gst_bin_add_many(GST_BIN(self->m_receiver), depay, decoder, appsink, nullptr);
    gst_element_link_many(depay, decoder, appsink, nullptr);
    for (GstElement* element : {appsink, decoder, depay}) gst_element_sync_state_with_parent(element);
    GstPad* sinkPad = gst_element_get_static_pad(depay, "sink");
    gst_pad_link(pad, sinkPad);
    gst_object_unref(sinkPad);
  }

  static GstWebRTCSessionDescription* create(GstElement* bin, bool offer) {
    GstPromise* promise = gst_promise_new();
    g_signal_emit_by_name(bin, offer ? "create-offer" : "create-answer", nullptr, promise);
    gst_promise_wait(promise);
    GstWebRTCSessionDescription* desc = nullptr;
    gst_structure_get(gst_promise_get_reply(promise), offer ? "offer" : "answer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION,
                      &desc, nullptr);
    gst_promise_unref(promise);
    if (desc == nullptr) throw std::runtime_error("no description");
    return desc;
  }

  static void set(GstElement* bin, bool local, GstWebRTCSessionDescription* desc) {
    GstPromise* promise = gst_promise_new();
    g_signal_emit_by_name(bin, local ? "set-local-description" : "set-remote-description", desc, promise);
    gst_promise_wait(promise);
    gst_promise_unref(promise);
  }

  GstElement* m_sender = nullptr;
  GstElement* m_sendBin = nullptr;
  GstElement* m_receiver = nullptr;
  GstElement* m_receiveBin = nullptr;
};

// --- the benchmarks, the same for both

template <class Call>
void offerToFirstFrame(benchmark::State& state, Means& means) {
  double total = 0;
  for (auto _ : state) {
    Call call;
    const auto start = Clock::now();
    call.Negotiate();
    const auto first = call.sink.waitFirst();
    if (!first) {
      state.SkipWithError("no frame arrived");
      return;
    }
    const std::chrono::duration<double> elapsed = *first - start;
    state.SetIterationTime(elapsed.count());
    total += elapsed.count();
  }
  means.firstFrame = total / static_cast<double>(state.iterations());
}

template <class Call>
void cpuPerSecond(benchmark::State& state, Means& means) {
  double cpu = 0;
  double wall = 0;
  double frames = 0;
  int height = 0;
  for (auto _ : state) {
    Call call;
    call.Negotiate();
    if (!call.sink.waitFirst()) {
      state.SkipWithError("no frame arrived");
      return;
    }
    // Let the encoder settle on its rate before counting.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const double cpuStart = processCpuSeconds();
    const int framesStart = call.sink.frames();
    const auto start = Clock::now();
    std::this_thread::sleep_for(kCallLength);
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    const double used = processCpuSeconds() - cpuStart;
    frames += call.sink.frames() - framesStart;
    height = call.sink.height();
    cpu += used;
    wall += elapsed.count();
    state.SetIterationTime(elapsed.count());
  }
  means.cpuPerSecond = cpu / wall;
  means.framesPerSecond = frames / wall;
  state.counters["cpu_per_second"] = means.cpuPerSecond;
  state.counters["frames_per_second"] = means.framesPerSecond;
  state.counters["received_height"] = height;
}

void BM_OfferToFirstDecodedVideoFrame_Engine(benchmark::State& state) {
  offerToFirstFrame<EngineCall>(state, g_engine);
}
void BM_OfferToFirstDecodedVideoFrame_Gst(benchmark::State& state) {
  offerToFirstFrame<GstCall>(state, g_gst);
  if (g_engine.firstFrame > 0 && g_gst.firstFrame > 0) {
    state.counters["engine_over_gst"] = g_engine.firstFrame / g_gst.firstFrame;
  }
}
void BM_VP8CallCpuPerSecond_Engine(benchmark::State& state) { cpuPerSecond<EngineCall>(state, g_engine); }
void BM_VP8CallCpuPerSecond_Gst(benchmark::State& state) {
  cpuPerSecond<GstCall>(state, g_gst);
  if (g_engine.cpuPerSecond > 0 && g_gst.cpuPerSecond > 0) {
    state.counters["engine_over_gst"] = g_engine.cpuPerSecond / g_gst.cpuPerSecond;
  }
}

BENCHMARK(BM_OfferToFirstDecodedVideoFrame_Engine)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OfferToFirstDecodedVideoFrame_Gst)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_VP8CallCpuPerSecond_Engine)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(2);
BENCHMARK(BM_VP8CallCpuPerSecond_Gst)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  gst_init(&argc, &argv);
  // Both sides start with the process's DTLS certificate made.
  GstElement* dtls = gst_element_factory_make("dtlsdec", nullptr);
  if (dtls != nullptr) gst_object_unref(dtls);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_engine.firstFrame > 0 && g_gst.firstFrame > 0) {
    std::printf("offer to first frame, engine / bare webrtcbin: %.1f ms / %.1f ms = %.2f\n", g_engine.firstFrame * 1e3,
                g_gst.firstFrame * 1e3, g_engine.firstFrame / g_gst.firstFrame);
  }
  if (g_engine.cpuPerSecond > 0 && g_gst.cpuPerSecond > 0) {
    std::printf("CPU s per s, engine / bare webrtcbin: %.3f / %.3f = %.2f (frames/s %.1f / %.1f)\n",
                g_engine.cpuPerSecond, g_gst.cpuPerSecond, g_engine.cpuPerSecond / g_gst.cpuPerSecond,
                g_engine.framesPerSecond, g_gst.framesPerSecond);
  }
  return 0;
}
