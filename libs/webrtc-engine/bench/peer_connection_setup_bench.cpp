// Time from CreateOffer to an open data channel on both sides, two peers in
// one process over 127.0.0.1: through our peer connection, and the same steps
// on two bare webrtcbins. The last line prints the ratio of the two means:
// what the API layer (signaling-thread hops, description checks, candidate
// parsing) adds to webrtcbin's own work.

#include <benchmark/benchmark.h>
#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "api/create_peerconnection_factory.h"
#include "api/make_ref_counted.h"
#include "api/set_local_description_observer_interface.h"
#include "api/set_remote_description_observer_interface.h"
#include "api/task_queue/default_task_queue_factory.h"
#include "api/video_codecs/video_decoder_factory.h"
#include "api/video_codecs/video_encoder_factory.h"
#include "rtc_base/network_constants.h"
#include "rtc_base/thread.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kTimeout = std::chrono::seconds(20);

double g_apiMeanSeconds = 0;
double g_rawMeanSeconds = 0;

// --- our peer connection

class Observer : public webrtc::PeerConnectionObserver {
public:
  void OnSignalingChange(webrtc::PeerConnectionInterface::SignalingState) override {}
  void OnDataChannel(rtc::scoped_refptr<webrtc::DataChannelInterface> channel) override {
    std::lock_guard lock(mutex);
    remoteChannel = channel;
    changed.notify_all();
  }
  void OnIceGatheringChange(webrtc::PeerConnectionInterface::IceGatheringState) override {}
  void OnIceCandidate(const webrtc::IceCandidateInterface* candidate) override {
    std::string text;
    candidate->ToString(&text);
    auto copy = std::unique_ptr<webrtc::IceCandidateInterface>(
        webrtc::CreateIceCandidate(candidate->sdp_mid(), candidate->sdp_mline_index(), text, nullptr));
    if (far->remote_description() == nullptr) {
      pending.push_back(std::move(copy));
    } else {
      far->AddIceCandidate(std::move(copy), [](webrtc::RTCError) {});
    }
  }
  // Signaling thread.
  void flush() {
    for (auto& candidate : pending) far->AddIceCandidate(std::move(candidate), [](webrtc::RTCError) {});
    pending.clear();
  }

  webrtc::PeerConnectionInterface* far = nullptr;
  std::vector<std::unique_ptr<webrtc::IceCandidateInterface>> pending;
  std::mutex mutex;
  std::condition_variable changed;
  rtc::scoped_refptr<webrtc::DataChannelInterface> remoteChannel;
};

class CreateObserver : public webrtc::CreateSessionDescriptionObserver {
public:
  void OnSuccess(webrtc::SessionDescriptionInterface* desc) override { promise.set_value(desc); }
  void OnFailure(webrtc::RTCError) override { promise.set_value(nullptr); }
  std::promise<webrtc::SessionDescriptionInterface*> promise;
};

class SetLocalObserver : public webrtc::SetLocalDescriptionObserverInterface {
public:
  void OnSetLocalDescriptionComplete(webrtc::RTCError error) override { promise.set_value(error.ok()); }
  std::promise<bool> promise;
};

class SetRemoteObserver : public webrtc::SetRemoteDescriptionObserverInterface {
public:
  void OnSetRemoteDescriptionComplete(webrtc::RTCError error) override { promise.set_value(error.ok()); }
  std::promise<bool> promise;
};

template <class T>
T await(std::future<T> future) {
  if (future.wait_for(kTimeout) != std::future_status::ready) throw std::runtime_error("step timed out");
  return future.get();
}

std::unique_ptr<webrtc::SessionDescriptionInterface> create(webrtc::PeerConnectionInterface& pc, bool offer) {
  auto observer = rtc::make_ref_counted<CreateObserver>();
  auto future = observer->promise.get_future();
  if (offer) {
    pc.CreateOffer(observer.get(), {});
  } else {
    pc.CreateAnswer(observer.get(), {});
  }
  return std::unique_ptr<webrtc::SessionDescriptionInterface>(await(std::move(future)));
}

bool setDescription(webrtc::PeerConnectionInterface& pc, bool local, const webrtc::SessionDescriptionInterface& desc) {
  std::string text;
  desc.ToString(&text);
  auto copy = webrtc::CreateSessionDescription(desc.GetType(), text);
  if (local) {
    auto observer = rtc::make_ref_counted<SetLocalObserver>();
    auto future = observer->promise.get_future();
    pc.SetLocalDescription(std::move(copy), observer);
    return await(std::move(future));
  }
  auto observer = rtc::make_ref_counted<SetRemoteObserver>();
  auto future = observer->promise.get_future();
  pc.SetRemoteDescription(std::move(copy), observer);
  return await(std::move(future));
}

void BM_PeerConnectionSetup(benchmark::State& state) {
  auto signaling = rtc::Thread::Create();
  signaling->Start();
  auto factory = webrtc::CreatePeerConnectionFactory(nullptr, nullptr, signaling.get(),
                                                     webrtc::CreateDefaultTaskQueueFactory(), nullptr, nullptr, nullptr);
  webrtc::PeerConnectionFactoryInterface::Options options;
  options.network_ignore_mask =
      rtc::ADAPTER_TYPE_ETHERNET | rtc::ADAPTER_TYPE_WIFI | rtc::ADAPTER_TYPE_CELLULAR | rtc::ADAPTER_TYPE_VPN;
  factory->SetOptions(options);
  webrtc::PeerConnectionInterface::RTCConfiguration config;
  config.bundle_policy = webrtc::PeerConnectionInterface::kBundlePolicyMaxBundle;
  config.tcp_candidate_policy = webrtc::PeerConnectionInterface::kTcpCandidatePolicyDisabled;

  double total = 0;
  for (auto _ : state) {
    Observer observerA;
    Observer observerB;
    auto a = factory->CreatePeerConnectionOrError(config, webrtc::PeerConnectionDependencies(&observerA)).MoveValue();
    auto b = factory->CreatePeerConnectionOrError(config, webrtc::PeerConnectionDependencies(&observerB)).MoveValue();
    observerA.far = b.get();
    observerB.far = a.get();
    auto channel = a->CreateDataChannelOrError("bench", nullptr).MoveValue();

    const auto start = Clock::now();
    auto offer = create(*a, true);
    setDescription(*a, true, *offer);
    setDescription(*b, false, *offer);
    signaling->BlockingCall([&] { observerB.flush(); });
    auto answer = create(*b, false);
    setDescription(*b, true, *answer);
    setDescription(*a, false, *answer);
    signaling->BlockingCall([&] { observerA.flush(); });
    {
      std::unique_lock lock(observerB.mutex);
      observerB.changed.wait_for(lock, kTimeout, [&] {
        return observerB.remoteChannel && observerB.remoteChannel->state() == webrtc::DataChannelInterface::kOpen;
      });
    }
    while (channel->state() != webrtc::DataChannelInterface::kOpen && Clock::now() - start < kTimeout) {
      std::this_thread::yield();
    }
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    state.SetIterationTime(elapsed.count());
    total += elapsed.count();

    a->Close();
    b->Close();
    {
      std::lock_guard lock(observerB.mutex);
      observerB.remoteChannel = nullptr;
    }
  }
  g_apiMeanSeconds = total / static_cast<double>(state.iterations());
  factory = nullptr;
}
BENCHMARK(BM_PeerConnectionSetup)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// --- the same on bare webrtcbin

struct RawPeer {
  GstElement* pipeline = nullptr;
  GstElement* webrtcbin = nullptr;
  RawPeer* far = nullptr;
  std::atomic<bool> channelOpen{false};
};

void onCandidate(GstElement*, guint mline, gchar* candidate, gpointer data) {
  g_signal_emit_by_name(static_cast<RawPeer*>(data)->far->webrtcbin, "add-ice-candidate", mline, candidate);
}

void onOpen(GstWebRTCDataChannel*, gpointer data) { static_cast<RawPeer*>(data)->channelOpen = true; }

void onDataChannel(GstElement*, GstWebRTCDataChannel* channel, gpointer data) {
  gint state = 0;
  g_object_get(channel, "ready-state", &state, nullptr);
  if (state == GST_WEBRTC_DATA_CHANNEL_STATE_OPEN) static_cast<RawPeer*>(data)->channelOpen = true;
  g_signal_connect(channel, "on-open", G_CALLBACK(onOpen), data);
}

void startRaw(RawPeer& peer) {
  peer.pipeline = gst_pipeline_new(nullptr);
  peer.webrtcbin = gst_element_factory_make("webrtcbin", nullptr);
  g_object_set(peer.webrtcbin, "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE, nullptr);
  gst_bin_add(GST_BIN(peer.pipeline), peer.webrtcbin);
  GstObject* ice = nullptr;
  g_object_get(peer.webrtcbin, "ice-agent", &ice, nullptr);
  g_object_set(ice, "ice-tcp", FALSE, nullptr);
  gboolean added = FALSE;
  g_signal_emit_by_name(ice, "add-local-ip-address", "127.0.0.1", &added);
  gst_object_unref(ice);
  g_signal_connect(peer.webrtcbin, "on-ice-candidate", G_CALLBACK(onCandidate), &peer);
  g_signal_connect(peer.webrtcbin, "on-data-channel", G_CALLBACK(onDataChannel), &peer);
  gst_element_set_state(peer.pipeline, GST_STATE_PLAYING);
}

GstWebRTCSessionDescription* rawCreate(GstElement* webrtcbin, bool offer) {
  GstPromise* promise = gst_promise_new();
  g_signal_emit_by_name(webrtcbin, offer ? "create-offer" : "create-answer", nullptr, promise);
  gst_promise_wait(promise);
  GstWebRTCSessionDescription* desc = nullptr;
  gst_structure_get(gst_promise_get_reply(promise), offer ? "offer" : "answer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION,
                    &desc, nullptr);
  gst_promise_unref(promise);
  return desc;
}

void rawSet(GstElement* webrtcbin, bool local, GstWebRTCSessionDescription* desc) {
  GstPromise* promise = gst_promise_new();
  g_signal_emit_by_name(webrtcbin, local ? "set-local-description" : "set-remote-description", desc, promise);
  gst_promise_wait(promise);
  gst_promise_unref(promise);
}

void BM_RawWebrtcbinSetup(benchmark::State& state) {
  double total = 0;
  for (auto _ : state) {
    RawPeer a;
    RawPeer b;
    a.far = &b;
    b.far = &a;
    startRaw(a);
    startRaw(b);
    GstWebRTCDataChannel* channel = nullptr;
    g_signal_emit_by_name(a.webrtcbin, "create-data-channel", "bench", nullptr, &channel);
    g_signal_connect(channel, "on-open", G_CALLBACK(onOpen), &a);

    const auto start = Clock::now();
    GstWebRTCSessionDescription* offer = rawCreate(a.webrtcbin, true);
    rawSet(a.webrtcbin, true, offer);
    rawSet(b.webrtcbin, false, offer);
    GstWebRTCSessionDescription* answer = rawCreate(b.webrtcbin, false);
    rawSet(b.webrtcbin, true, answer);
    rawSet(a.webrtcbin, false, answer);
    while (!(a.channelOpen && b.channelOpen) && Clock::now() - start < kTimeout) std::this_thread::yield();
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    state.SetIterationTime(elapsed.count());
    total += elapsed.count();

    gst_webrtc_session_description_free(offer);
    gst_webrtc_session_description_free(answer);
    for (RawPeer* peer : {&a, &b}) {
      g_signal_handlers_disconnect_by_data(peer->webrtcbin, peer);
      gst_element_set_state(peer->pipeline, GST_STATE_NULL);
    }
    g_signal_handlers_disconnect_by_data(channel, &a);
    g_object_unref(channel);
    gst_object_unref(a.pipeline);
    gst_object_unref(b.pipeline);
  }
  g_rawMeanSeconds = total / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RawWebrtcbinSetup)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  gst_init(&argc, &argv);
  // Both sides start with the process's DTLS certificate made.
  GstElement* dtls = gst_element_factory_make("dtlsdec", nullptr);
  if (dtls != nullptr) gst_object_unref(dtls);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_apiMeanSeconds > 0 && g_rawMeanSeconds > 0) {
    std::printf("setup through the API / bare webrtcbin: %.2f ms / %.2f ms = %.2f\n", g_apiMeanSeconds * 1e3,
                g_rawMeanSeconds * 1e3, g_apiMeanSeconds / g_rawMeanSeconds);
  }
  return 0;
}
