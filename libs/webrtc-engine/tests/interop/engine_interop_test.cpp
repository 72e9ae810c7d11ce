// Our peer connection, through its public API only, against a headless
// Chromium: either side offers, candidates cross through OnIceCandidate and
// AddIceCandidate, both sides connect, the in-band "chat" channel and the
// negotiated channel (id 1) carry text and binary both ways, closing them
// from our side closes them on the page, and Opus audio and VP8 video flow
// both ways: Chromium's fake camera and microphone into our tracks' sinks,
// our synthetic sources into Chromium's decoders.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "api/data_channel_interface.h"
#include "api/jsep.h"
#include "api/make_ref_counted.h"
#include "api/media_stream_interface.h"
#include "api/peer_connection_interface.h"
#include "api/task_queue/default_task_queue_factory.h"
#include "api/video_codecs/video_decoder_factory.h"
#include "chromium_peer.h"
#include "media_test_support.h"
#include "peer_connection_test_support.h"
#include "rtc_base/network_constants.h"
#include "rtc_base/thread.h"

namespace webrtc::test {
// Failures then show the message, not its bytes.
void PrintTo(const RecordingChannelObserver::Message& m, std::ostream* os) {
  *os << (m.binary ? "binary " : "text ") << m.data.size() << " bytes";
  if (!m.binary) *os << " \"" << m.data << "\"";
}
}  // namespace webrtc::test

namespace interop {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using webrtc::DataChannelInterface;
using webrtc::PeerConnectionInterface;
using ChannelObserver = webrtc::test::RecordingChannelObserver;
using webrtc::test::FrameSink;
using webrtc::test::PcmSink;
using PCState = PeerConnectionInterface::PeerConnectionState;

// Chromium's fake camera, as the page asks for it.
constexpr int kPageWidth = 320;
constexpr int kPageHeight = 240;
// Our synthetic camera: another size, so that each side's frames are told
// apart.
constexpr int kOurWidth = 640;
constexpr int kOurHeight = 360;

struct Case {
  const char* name;
  bool chromium_offers;
};

const Case kCases[] = {
    {"ChromiumOffers", true},
    {"WeOffer", false},
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

// Every byte value, so that nothing on the way treats binary as text.
std::string allBytes() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
  return bytes;
}

std::string toHex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char b : bytes) {
    hex.push_back(kDigits[b >> 4]);
    hex.push_back(kDigits[b & 15]);
  }
  return hex;
}

webrtc::DataBuffer binary(const std::string& bytes) {
  return webrtc::DataBuffer(rtc::CopyOnWriteBuffer(bytes.data(), bytes.size()), true);
}

// A channel of ours with the observer that records what it hears.
struct Channel {
  rtc::scoped_refptr<DataChannelInterface> channel;
  std::unique_ptr<ChannelObserver> observer;
};

class EngineInteropTest : public ::testing::TestWithParam<Case> {
protected:
  void SetUp() override {
    if (const std::string why = ChromiumPeer::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    m_started = std::chrono::steady_clock::now();
    m_chromium = std::make_unique<ChromiumPeer>();
    ASSERT_TRUE(m_chromium->started()) << m_chromium->error();

    m_signaling = rtc::Thread::Create();
    m_signaling->SetName("interop-signaling", nullptr);
    ASSERT_TRUE(m_signaling->Start());
    // VP8 only, as Chromium prefers it; what our encoders do is logged.
    m_factory = webrtc::CreatePeerConnectionFactory(
        nullptr, nullptr, m_signaling.get(), webrtc::CreateDefaultTaskQueueFactory(), nullptr,
        std::make_unique<webrtc::test::RecordingEncoderFactory>("VP8", m_encoderLog), nullptr);
    ASSERT_TRUE(m_factory);
    webrtc::PeerConnectionFactoryInterface::Options options;
    options.network_ignore_mask =
        rtc::ADAPTER_TYPE_ETHERNET | rtc::ADAPTER_TYPE_WIFI | rtc::ADAPTER_TYPE_CELLULAR | rtc::ADAPTER_TYPE_VPN;
    m_factory->SetOptions(options);
    m_observer = std::make_unique<webrtc::test::MediaObserver>(m_signaling.get());
    ChromiumPeer* chromium = m_chromium.get();
    m_observer->candidateSink = [this, chromium](const webrtc::IceCandidateInterface& candidate) {
      std::string text;
      ASSERT_TRUE(candidate.ToString(&text));
      ++m_candidatesToPage;
      chromium->send(PageMessage::Make("candidate", {{"candidate", text},
                                                     {"sdpMid", candidate.sdp_mid()},
                                                     {"sdpMLineIndex", std::int64_t{candidate.sdp_mline_index()}}}));
    };
    m_observer->channelSink = [this](rtc::scoped_refptr<DataChannelInterface> channel) {
      auto observer = std::make_unique<ChannelObserver>(m_signaling.get(), channel);
      channel->RegisterObserver(observer.get());
      std::lock_guard lock(m_mutex);
      m_announced.push_back({std::move(channel), std::move(observer)});
    };
    auto created = m_factory->CreatePeerConnectionOrError(webrtc::test::LoopbackConfiguration(),
                                                          webrtc::PeerConnectionDependencies(m_observer.get()));
    ASSERT_TRUE(created.ok()) << created.error().message();
    m_pc = created.MoveValue();

    // The page's candidates, in order on the signaling thread, held until
    // our remote description is there to take them.
    m_chromium->setHandler("candidate", [this](const PageMessage& m) {
      webrtc::SdpParseError error;
      std::unique_ptr<webrtc::IceCandidateInterface> candidate(webrtc::CreateIceCandidate(
          m.str("sdpMid"), static_cast<int>(m.num("sdpMLineIndex", -1)), m.str("candidate"), &error));
      if (!candidate) {
        ++m_candidateErrors;
        ADD_FAILURE() << "Chromium's candidate does not parse: " << m.str("candidate") << ": " << error.description;
        return;
      }
      m_signaling->PostTask([this, candidate = std::move(candidate)]() mutable {
        if (m_closing) return;
        m_pendingFromPage.push_back(std::move(candidate));
        if (m_pc->remote_description() != nullptr) applyPageCandidates();
      });
    });
  }

  void TearDown() override {
    if (m_chromium) m_chromium->clearHandlers();
    if (HasFailure() && m_chromium) std::cerr << m_chromium->diagnostics();
    if (m_signaling) {
      // Candidates still on their way are no longer wanted.
      m_signaling->BlockingCall([this] {
        m_closing = true;
        m_pendingFromPage.clear();
      });
    }
    m_videoFeeder.reset();
    m_audioFeeder.reset();
    detachSinks();
    if (m_pc) m_pc->Close();
    m_localTracks.clear();
    // Observers unregister themselves through the signaling thread: before
    // it stops.
    m_own.clear();
    std::vector<Channel> announced;
    {
      std::lock_guard lock(m_mutex);
      announced.swap(m_announced);
    }
    announced.clear();
    m_pc = nullptr;
    m_factory = nullptr;
    if (m_signaling) m_signaling->Stop();
    m_observer.reset();
    const bool ran = m_chromium != nullptr;
    m_chromium.reset();
    m_signaling.reset();
    if (!ran) return;
    EXPECT_THAT(ChromiumPeer::chromiumProcessesInThisNetworkNamespace(), IsEmpty());
    const auto wall =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_started);
    RecordProperty("wall_ms", static_cast<int>(wall.count()));
    std::cout << "[ wall     ] " << wall.count() << " ms with one Chromium\n";
  }

  // Our synthetic camera and microphone, sent under one stream.
  void addOurMedia() {
    auto videoSource = rtc::make_ref_counted<webrtc::test::TestVideoSource>();
    rtc::scoped_refptr<webrtc::VideoTrackInterface> video = m_factory->CreateVideoTrack(videoSource, "our-camera");
    rtc::scoped_refptr<webrtc::AudioSourceInterface> audioSource =
        m_factory->CreateAudioSource(cricket::AudioOptions());
    rtc::scoped_refptr<webrtc::AudioTrackInterface> audio = m_factory->CreateAudioTrack("our-mic", audioSource.get());
    ASSERT_TRUE(video && audio);
    for (const auto& track : {rtc::scoped_refptr<webrtc::MediaStreamTrackInterface>(video),
                              rtc::scoped_refptr<webrtc::MediaStreamTrackInterface>(audio)}) {
      auto added = m_pc->AddTrack(track, {"tovimo"});
      ASSERT_TRUE(added.ok()) << track->kind() << ": " << added.error().message();
      m_localTracks.push_back(track);
    }
    m_videoFeeder = std::make_unique<webrtc::test::VideoFeeder>(videoSource, kOurWidth, kOurHeight);
    m_audioFeeder = std::make_unique<webrtc::test::AudioFeeder>(audioSource);
  }

  // The far side's track of `kind`, once announced.
  rtc::scoped_refptr<webrtc::MediaStreamTrackInterface> remoteTrack(cricket::MediaType kind) {
    rtc::scoped_refptr<webrtc::RtpReceiverInterface> receiver;
    webrtc::test::WaitUntil(
        [&] {
          receiver = m_observer->receiverOf(kind);
          return receiver != nullptr;
        },
        ChromiumPeer::kTimeout);
    return receiver ? receiver->track() : nullptr;
  }

  void attachSinks() {
    m_remoteVideo = remoteTrack(cricket::MEDIA_TYPE_VIDEO);
    m_remoteAudio = remoteTrack(cricket::MEDIA_TYPE_AUDIO);
    ASSERT_TRUE(m_remoteVideo) << "Chromium's camera never showed up as a track";
    ASSERT_TRUE(m_remoteAudio) << "Chromium's microphone never showed up as a track";
    static_cast<webrtc::VideoTrackInterface*>(m_remoteVideo.get())->AddOrUpdateSink(&m_frames, rtc::VideoSinkWants());
    static_cast<webrtc::AudioTrackInterface*>(m_remoteAudio.get())->AddSink(&m_pcm);
  }

  void detachSinks() {
    if (m_remoteVideo) static_cast<webrtc::VideoTrackInterface*>(m_remoteVideo.get())->RemoveSink(&m_frames);
    if (m_remoteAudio) static_cast<webrtc::AudioTrackInterface*>(m_remoteAudio.get())->RemoveSink(&m_pcm);
    m_remoteVideo = nullptr;
    m_remoteAudio = nullptr;
  }

  // The page's running totals, asked for until `done` holds.
  std::optional<PageMessage> pollPageStats(const std::function<bool(const PageMessage&)>& done) {
    const auto deadline = std::chrono::steady_clock::now() + ChromiumPeer::kTimeout;
    std::optional<PageMessage> last;
    while (std::chrono::steady_clock::now() < deadline) {
      m_chromium->send(PageMessage::Make("stats"));
      last = m_chromium->waitFor("frames-decoded", 10s);
      if (!last || done(*last)) return last;
      std::this_thread::sleep_for(200ms);
    }
    return last;
  }

  // Signaling thread.
  void applyPageCandidates() {
    auto pending = std::move(m_pendingFromPage);
    m_pendingFromPage.clear();
    for (auto& candidate : pending) {
      m_pc->AddIceCandidate(std::move(candidate), [this](webrtc::RTCError result) {
        if (result.ok()) {
          ++m_candidatesFromPage;
        } else if (!m_closing) {
          ++m_candidateErrors;
          ADD_FAILURE() << "our peer connection refused Chromium's candidate: " << result.message();
        }
      });
    }
  }

  void setRemote(webrtc::SdpType type, const std::string& sdp) {
    webrtc::SdpParseError error;
    auto description = webrtc::CreateSessionDescription(type, sdp, &error);
    ASSERT_NE(description, nullptr) << error.line << ": " << error.description;
    const webrtc::RTCError result =
        webrtc::test::SetRemoteWithInterface(m_signaling.get(), *m_pc, std::move(description));
    ASSERT_TRUE(result.ok()) << result.message() << "\n" << sdp;
    m_signaling->BlockingCall([this] { applyPageCandidates(); });
  }

  // Creates and sets our description of `type`; returns its text.
  std::string createAndSetLocal(bool offer) {
    auto created = offer ? webrtc::test::CreateOffer(m_signaling.get(), *m_pc)
                         : webrtc::test::CreateAnswer(m_signaling.get(), *m_pc);
    EXPECT_TRUE(created.ok()) << created.error().message();
    if (!created.ok()) return {};
    const std::string text = webrtc::test::ToText(*created.value());
    const webrtc::RTCError result = webrtc::test::SetLocal(m_signaling.get(), *m_pc, created.MoveValue());
    EXPECT_TRUE(result.ok()) << result.message();
    return text;
  }

  void negotiateFromChromium() {
    m_chromium->send(PageMessage::Make("create-offer"));
    const auto offer = m_chromium->waitFor("offer");
    ASSERT_TRUE(offer) << "Chromium made no offer";
    ASSERT_NO_FATAL_FAILURE(setRemote(webrtc::SdpType::kOffer, offer->str("sdp")));
    // Our tracks answer the sections Chromium offered.
    ASSERT_NO_FATAL_FAILURE(addOurMedia());
    const std::string answer = createAndSetLocal(false);
    ASSERT_FALSE(answer.empty());
    m_chromium->send(PageMessage::Make("answer", {{"sdp", answer}}));
    ASSERT_TRUE(m_chromium->waitFor("answer-applied")) << "Chromium did not take our answer:\n" << answer;
  }

  void negotiateFromUs() {
    ASSERT_NO_FATAL_FAILURE(addOurMedia());
    const std::string offer = createAndSetLocal(true);
    ASSERT_FALSE(offer.empty());
    m_chromium->send(PageMessage::Make("offer", {{"sdp", offer}}));
    const auto answer = m_chromium->waitFor("answer");
    ASSERT_TRUE(answer) << "Chromium did not answer our offer:\n" << offer;
    ASSERT_NO_FATAL_FAILURE(setRemote(webrtc::SdpType::kAnswer, answer->str("sdp")));
  }

  Channel createChannel(const std::string& label, const webrtc::DataChannelInit& init) {
    auto created = m_pc->CreateDataChannelOrError(label, &init);
    EXPECT_TRUE(created.ok()) << created.error().message();
    if (!created.ok()) return {};
    Channel own{created.MoveValue(), nullptr};
    own.observer = std::make_unique<ChannelObserver>(m_signaling.get(), own.channel);
    own.channel->RegisterObserver(own.observer.get());
    return own;
  }

  // The channel the page opened in-band with that label, once announced.
  std::pair<rtc::scoped_refptr<DataChannelInterface>, ChannelObserver*> announced(const std::string& label) {
    std::pair<rtc::scoped_refptr<DataChannelInterface>, ChannelObserver*> found;
    webrtc::test::WaitUntil(
        [&] {
          std::lock_guard lock(m_mutex);
          for (auto& entry : m_announced) {
            if (entry.channel->label() == label) found = {entry.channel, entry.observer.get()};
          }
          return found.first != nullptr;
        },
        ChromiumPeer::kTimeout);
    return found;
  }

  bool pageReceived(const std::string& label, const std::string& origin, const char* field, const std::string& value) {
    return m_chromium
        ->waitFor([&](const PageMessage& m) {
          return m.type == "data-received" && m.str("label") == label && m.str("origin") == origin &&
                 m.str(field) == value;
        })
        .has_value();
  }

  std::chrono::steady_clock::time_point m_started;
  std::unique_ptr<ChromiumPeer> m_chromium;
  std::unique_ptr<rtc::Thread> m_signaling;
  rtc::scoped_refptr<webrtc::PeerConnectionFactoryInterface> m_factory;
  std::shared_ptr<webrtc::test::EncoderLog> m_encoderLog = std::make_shared<webrtc::test::EncoderLog>();
  std::unique_ptr<webrtc::test::MediaObserver> m_observer;
  rtc::scoped_refptr<PeerConnectionInterface> m_pc;
  std::vector<Channel> m_own;
  std::vector<rtc::scoped_refptr<webrtc::MediaStreamTrackInterface>> m_localTracks;
  std::unique_ptr<webrtc::test::VideoFeeder> m_videoFeeder;
  std::unique_ptr<webrtc::test::AudioFeeder> m_audioFeeder;
  rtc::scoped_refptr<webrtc::MediaStreamTrackInterface> m_remoteVideo;
  rtc::scoped_refptr<webrtc::MediaStreamTrackInterface> m_remoteAudio;
  FrameSink m_frames;
  PcmSink m_pcm;

  // Signaling thread only.
  std::vector<std::unique_ptr<webrtc::IceCandidateInterface>> m_pendingFromPage;
  bool m_closing = false;
  std::atomic<int> m_candidatesToPage{0};
  std::atomic<int> m_candidatesFromPage{0};
  std::atomic<int> m_candidateErrors{0};

  std::mutex m_mutex;
  std::vector<Channel> m_announced;  // the page's in-band channels
};

TEST_P(EngineInteropTest, DataAndMediaFlowBothWays) {
  const Case& c = GetParam();
  ASSERT_TRUE(m_chromium->waitFor("ready")) << "the page never connected";

  // Ours before any description, as the call core makes them: the
  // negotiated channel always, the in-band "chat" when we offer (when
  // Chromium offers, its own "chat" is the one both sides use).
  webrtc::DataChannelInit negotiatedInit;
  negotiatedInit.negotiated = true;
  negotiatedInit.id = 1;
  m_own.push_back(createChannel("negotiated", negotiatedInit));
  if (!c.chromium_offers) m_own.push_back(createChannel("chat", {}));
  for (const Channel& own : m_own) ASSERT_TRUE(own.channel);

  // Chromium's fake camera and microphone; ours are added as the role
  // wants (before our offer, or after Chromium's to answer its sections).
  m_chromium->send(PageMessage::Make("add-media"));
  ASSERT_TRUE(m_chromium->waitFor("media-added")) << "no fake camera or microphone on the page";

  if (c.chromium_offers) {
    ASSERT_NO_FATAL_FAILURE(negotiateFromChromium());
  } else {
    ASSERT_NO_FATAL_FAILURE(negotiateFromUs());
  }

  EXPECT_TRUE(m_chromium->waitFor([](const PageMessage& m) {
    return m.type == "connection-state" && m.str("state") == "connected";
  })) << "Chromium never connected";
  ASSERT_TRUE(webrtc::test::WaitUntil([&] { return m_pc->peer_connection_state() == PCState::kConnected; },
                                      ChromiumPeer::kTimeout))
      << "we never connected";
  EXPECT_THAT(m_observer->connectionStates(), Contains(PCState::kConnected));

  // Candidates crossed both ways through the API, all of them on loopback.
  EXPECT_GT(m_candidatesToPage.load(), 0);
  for (const cricket::Candidate& candidate : m_observer->candidates()) {
    EXPECT_EQ(candidate.address().ipaddr().ToString(), "127.0.0.1")
        << candidate.address().hostname() << ":" << candidate.address().port();
  }
  EXPECT_TRUE(webrtc::test::WaitUntil([&] { return m_candidatesFromPage.load() > 0; }, ChromiumPeer::kTimeout))
      << "none of Chromium's candidates went through AddIceCandidate";
  EXPECT_EQ(m_candidateErrors.load(), 0);

  // Our side of each channel: where we send and where we hear the page.
  Channel& negotiated = m_own.front();
  auto [pageChat, pageChatObserver] = announced("chat");
  ASSERT_TRUE(pageChat) << "the page's in-band chat was never announced";
  const rtc::scoped_refptr<DataChannelInterface> ourChat = c.chromium_offers ? pageChat : m_own.back().channel;
  // The page tells its own channels ("local") from ours ("remote").
  const std::string chatOriginOnPage = c.chromium_offers ? "local" : "remote";
  for (const auto& channel : {negotiated.channel, ourChat, pageChat}) {
    EXPECT_TRUE(webrtc::test::WaitUntil([&] { return channel->state() == DataChannelInterface::kOpen; },
                                        ChromiumPeer::kTimeout))
        << channel->label() << " never opened";
  }
  EXPECT_EQ(negotiated.channel->id(), 1);
  EXPECT_GE(pageChat->id(), 0);
  EXPECT_NE(pageChat->id(), 1);
  EXPECT_FALSE(pageChat->negotiated());

  const std::string bytes = allBytes();
  for (const std::string label : {"chat", "negotiated"}) {
    const auto& channel = label == "chat" ? ourChat : negotiated.channel;
    m_chromium->send(PageMessage::Make("send-data", {{"label", label}, {"data", "from chromium on " + label}}));
    m_chromium->send(PageMessage::Make("send-data", {{"label", label}, {"hex", toHex(bytes)}}));
    EXPECT_TRUE(channel->Send(webrtc::DataBuffer("from us on " + label)));
    EXPECT_TRUE(channel->Send(binary(bytes)));
  }
  for (const std::string label : {"chat", "negotiated"}) {
    const std::string origin = label == "chat" ? chatOriginOnPage : "local";
    EXPECT_TRUE(pageReceived(label, origin, "data", "from us on " + label)) << "no text from us on " << label;
    EXPECT_TRUE(pageReceived(label, origin, "hex", toHex(bytes))) << "no binary from us on " << label;

    ChannelObserver* heard = label == "chat" ? pageChatObserver : negotiated.observer.get();
    const ChannelObserver::Message text{false, "from chromium on " + label};
    const ChannelObserver::Message data{true, bytes};
    EXPECT_TRUE(webrtc::test::WaitUntil([&] { return heard->messageCount() >= 2; }, ChromiumPeer::kTimeout));
    // The page sends them in this order on an ordered channel.
    EXPECT_THAT(heard->messages(), ::testing::ElementsAre(text, data)) << "on " << label;
  }

  // Media into our tracks: Chromium's camera at the size the page asked for,
  // its microphone as PCM.
  ASSERT_NO_FATAL_FAILURE(attachSinks());
  EXPECT_TRUE(webrtc::test::WaitUntil(
      [&] { return m_frames.frames() >= 5 && m_frames.width() == kPageWidth && m_frames.height() == kPageHeight; },
      ChromiumPeer::kTimeout))
      << m_frames.frames() << " frames from Chromium, the last " << m_frames.width() << "x" << m_frames.height();
  EXPECT_TRUE(webrtc::test::WaitUntil([&] { return m_pcm.chunks() >= 10; }, ChromiumPeer::kTimeout))
      << m_pcm.chunks() << " audio chunks from Chromium";

  // Media into Chromium: our VP8 decoded, our Opus played.
  EXPECT_TRUE(m_chromium->waitFor([](const PageMessage& m) { return m.type == "track" && m.str("kind") == "video"; }));
  EXPECT_TRUE(m_chromium->waitFor([](const PageMessage& m) { return m.type == "track" && m.str("kind") == "audio"; }));
  const auto stats = pollPageStats([](const PageMessage& m) {
    return m.num("framesDecoded", 0) > 0 && m.num("totalSamplesReceived", 0) > 0 &&
           m.num("frameWidth", 0) == kOurWidth && m.num("frameHeight", 0) == kOurHeight;
  });
  ASSERT_TRUE(stats) << "the page gave no statistics";
  EXPECT_GT(stats->num("framesDecoded", 0), 0) << stats->text;
  EXPECT_GT(stats->num("totalSamplesReceived", 0), 0) << stats->text;
  EXPECT_EQ(stats->num("frameWidth", 0), kOurWidth) << stats->text;
  EXPECT_EQ(stats->num("frameHeight", 0), kOurHeight) << stats->text;
  // Codec names are case-insensitive: ours says "OPUS" where Chromium's
  // says "opus".
  std::string codecs = stats->str("inboundCodecs");
  std::transform(codecs.begin(), codecs.end(), codecs.begin(), [](unsigned char ch) { return std::tolower(ch); });
  EXPECT_THAT(codecs, HasSubstr("video/vp8")) << stats->text;
  EXPECT_THAT(codecs, HasSubstr("audio/opus")) << stats->text;
  EXPECT_GT(m_encoderLog->encodes.load(), 0);

  // Closing from our side closes the page's end.
  ourChat->Close();
  negotiated.channel->Close();
  EXPECT_TRUE(m_chromium->waitFor([&](const PageMessage& m) {
    return m.type == "data-channel-closed" && m.str("label") == "chat" && m.str("origin") == chatOriginOnPage;
  })) << "the page did not see our chat close";
  EXPECT_TRUE(m_chromium->waitFor([](const PageMessage& m) {
    return m.type == "data-channel-closed" && m.str("label") == "negotiated";
  })) << "the page did not see the negotiated channel close";
  for (const auto& channel : {ourChat, negotiated.channel}) {
    EXPECT_TRUE(webrtc::test::WaitUntil([&] { return channel->state() == DataChannelInterface::kClosed; },
                                        ChromiumPeer::kTimeout))
        << channel->label() << " stayed " << DataChannelInterface::DataStateString(channel->state());
  }
  EXPECT_EQ(m_pc->peer_connection_state(), PCState::kConnected) << "closing a channel ended the session";

  EXPECT_EQ(m_observer->wrongThreadCalls(), 0);
  EXPECT_FALSE(m_chromium->waitFor("error", 0ms)) << "the page reported an error";
}

INSTANTIATE_TEST_SUITE_P(Roles, EngineInteropTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace interop
