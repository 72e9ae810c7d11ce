// The Chromium harness proven against a bare webrtcbin peer: either side
// offers, audio, video and both data channels flow both ways, the page
// reports bad input as an error without losing the session, and a
// renegotiation (an ICE restart from Chromium) keeps it going.

#include <gmock/gmock.h>
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "chromium_peer.h"
#include "webrtcbin_peer.h"

namespace interop {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

struct Case {
  const char* name;
  bool chromium_offers;
  // A broken message for the page, sent before the first offer or after the
  // first answer; the page must answer with an error from `where`.
  bool bad_before_offer;
  std::string bad_message;
  const char* where;
  // Chromium then offers again with new ICE credentials.
  bool restart_ice;
};

const Case kCases[] = {
    {"ChromiumOffers", true, true,
     PageMessage::Make("offer", {{"sdp", std::string("v=0\r\nthis is not a session description\r\n")}}),
     "offer", true},
    {"WebrtcbinOffers", false, false,
     PageMessage::Make("candidate",
                       {{"candidate", std::string("candidate:garbage")}, {"sdpMLineIndex", std::int64_t{0}}}),
     "candidate", false},
};

// Keeps the case's name, not its bytes, in test listings.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::string iceUfrag(const std::string& sdp) {
  const auto at = sdp.find("a=ice-ufrag:");
  if (at == std::string::npos) return {};
  const auto begin = at + 12;
  return sdp.substr(begin, sdp.find_first_of("\r\n", begin) - begin);
}

class InteropHarnessTest : public ::testing::TestWithParam<Case> {
protected:
  void SetUp() override {
    if (const std::string why = ChromiumPeer::unavailableReason(); !why.empty()) GTEST_SKIP() << why;
    static const bool gst_ready = [] {
      gst_init(nullptr, nullptr);
      return true;
    }();
    (void)gst_ready;
    m_started = std::chrono::steady_clock::now();
    m_chromium = std::make_unique<ChromiumPeer>();
    ASSERT_TRUE(m_chromium->started()) << m_chromium->error();
    m_webrtcbin = std::make_unique<WebrtcbinPeer>();
    ASSERT_TRUE(m_webrtcbin->start()) << m_webrtcbin->error();

    // Candidates cross as they come, in both directions.
    WebrtcbinPeer* webrtcbin = m_webrtcbin.get();
    m_chromium->setHandler("candidate", [webrtcbin](const PageMessage& m) {
      webrtcbin->addRemoteCandidate(static_cast<unsigned>(m.num("sdpMLineIndex", 0)), m.str("candidate"));
    });
    ChromiumPeer* chromium = m_chromium.get();
    m_webrtcbin->onLocalCandidate([chromium](unsigned mline, const std::string& candidate) {
      chromium->send(
          PageMessage::Make("candidate", {{"candidate", candidate}, {"sdpMLineIndex", std::int64_t{mline}}}));
    });
  }

  void TearDown() override {
    if (m_chromium) m_chromium->clearHandlers();
    if (HasFailure()) {
      if (m_webrtcbin) std::cerr << m_webrtcbin->diagnostics();
      if (m_chromium) std::cerr << m_chromium->diagnostics();
    }
    const bool ran = m_chromium != nullptr;
    m_webrtcbin.reset();
    m_chromium.reset();
    if (!ran) return;
    EXPECT_THAT(ChromiumPeer::chromiumProcessesInThisNetworkNamespace(), IsEmpty());
    const auto wall =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_started);
    RecordProperty("wall_ms", static_cast<int>(wall.count()));
    std::cout << "[ wall     ] " << wall.count() << " ms with one Chromium\n";
  }

  void expectPageError(const Case& c) {
    m_chromium->send(c.bad_message);
    const auto error = m_chromium->waitFor("error");
    ASSERT_TRUE(error) << "the page took " << c.bad_message << " silently";
    EXPECT_EQ(error->str("where"), c.where);
    EXPECT_FALSE(error->str("message").empty());
  }

  // Chromium offers, webrtcbin answers; returns Chromium's offer.
  std::string negotiateFromChromium(const PageMessage& request) {
    m_chromium->send(request.text);
    const auto offer = m_chromium->waitFor("offer");
    EXPECT_TRUE(offer);
    if (!offer) return {};
    EXPECT_TRUE(m_webrtcbin->setRemoteDescription("offer", offer->str("sdp")));
    // Before the answer, so that its channels are in it.
    m_webrtcbin->createDataChannels();
    const auto answer = m_webrtcbin->createAnswer();
    EXPECT_TRUE(answer);
    if (!answer) return {};
    m_chromium->send(PageMessage::Make("answer", {{"sdp", *answer}}));
    EXPECT_TRUE(m_chromium->waitFor("answer-applied"));
    return offer->str("sdp");
  }

  void negotiateFromWebrtcbin() {
    m_webrtcbin->createDataChannels();
    const auto offer = m_webrtcbin->createOffer();
    ASSERT_TRUE(offer);
    m_chromium->send(PageMessage::Make("offer", {{"sdp", *offer}}));
    const auto answer = m_chromium->waitFor("answer");
    ASSERT_TRUE(answer);
    ASSERT_TRUE(m_webrtcbin->setRemoteDescription("answer", answer->str("sdp")));
  }

  void expectChromiumReceives(const std::string& label, const std::string& data) {
    EXPECT_TRUE(m_chromium->waitFor([&](const PageMessage& m) {
      return m.type == "data-received" && m.str("label") == label && m.str("data") == data;
    })) << "Chromium never got \"" << data << "\"";
  }

  void expectWebrtcbinReceives(const std::string& label, const std::string& data) {
    EXPECT_TRUE(m_webrtcbin->waitUntil([&](const WebrtcbinPeer::State& s) {
      auto it = s.received.find(label);
      return it != s.received.end() && std::find(it->second.begin(), it->second.end(), data) != it->second.end();
    })) << "webrtcbin never got \"" << data << "\"";
  }

  // The page's running totals, asked for until `done` holds.
  std::optional<PageMessage> pollStats(const std::function<bool(const PageMessage&)>& done) {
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

  std::chrono::steady_clock::time_point m_started;
  std::unique_ptr<ChromiumPeer> m_chromium;
  std::unique_ptr<WebrtcbinPeer> m_webrtcbin;
};

TEST_P(InteropHarnessTest, MediaAndDataFlowBothWays) {
  const Case& c = GetParam();
  ASSERT_TRUE(m_chromium->waitFor("ready")) << "the page never connected";
  // Else the scan in TearDown would prove nothing.
  EXPECT_THAT(ChromiumPeer::chromiumProcessesInThisNetworkNamespace(), Not(IsEmpty()));
  m_chromium->send(PageMessage::Make("add-media"));
  ASSERT_TRUE(m_chromium->waitFor("media-added"));
  if (c.bad_before_offer) expectPageError(c);

  std::string chromium_offer;
  if (c.chromium_offers) {
    chromium_offer = negotiateFromChromium(PageMessage::Parse(PageMessage::Make("create-offer")));
  } else {
    negotiateFromWebrtcbin();
  }
  ASSERT_FALSE(HasFatalFailure());
  if (!c.bad_before_offer) expectPageError(c);

  ASSERT_TRUE(m_chromium->waitFor([](const PageMessage& m) {
    return m.type == "connection-state" && m.str("state") == "connected";
  })) << "Chromium never connected";
  ASSERT_TRUE(m_webrtcbin->waitUntil([](const auto& s) { return s.connection_state == "connected"; }));

  // Data: each side on its in-band "chat" and on the negotiated channel.
  for (const std::string label : {"chat", "negotiated"}) {
    m_chromium->send(PageMessage::Make("send-data", {{"label", label}, {"data", "from chromium on " + label}}));
    EXPECT_TRUE(m_webrtcbin->sendData(label, "from webrtcbin on " + label));
  }
  for (const std::string label : {"chat", "negotiated"}) {
    expectChromiumReceives(label, "from webrtcbin on " + label);
    expectWebrtcbinReceives(label, "from chromium on " + label);
  }

  // Media into webrtcbin: Chromium's fake camera and microphone.
  EXPECT_TRUE(m_webrtcbin->waitUntil([](const auto& s) { return s.video_buffers > 0 && s.audio_buffers > 0; }))
      << "no VP8 or Opus out of webrtcbin's depayloaders";
  EXPECT_THAT(m_webrtcbin->state().incoming_caps, Contains(HasSubstr("encoding-name=(string)VP8")));

  // Media into Chromium: decoded video frames and played audio samples.
  const auto stats = pollStats([](const PageMessage& m) {
    return m.num("framesDecoded", 0) > 0 && m.num("totalSamplesReceived", 0) > 0;
  });
  ASSERT_TRUE(stats);
  EXPECT_GT(stats->num("framesDecoded", 0), 0) << stats->text;
  EXPECT_GT(stats->num("totalSamplesReceived", 0), 0) << stats->text;
  EXPECT_THAT(stats->str("inboundCodecs"), HasSubstr("video/VP8"));

  if (c.restart_ice) {
    const std::string restart_offer = negotiateFromChromium(PageMessage::Parse(PageMessage::Make("restart-ice")));
    EXPECT_THAT(iceUfrag(restart_offer), Not(IsEmpty()));
    EXPECT_NE(iceUfrag(restart_offer), iceUfrag(chromium_offer));
    m_chromium->send(PageMessage::Make("send-data", {{"label", std::string("chat")}, {"data", std::string("after restart")}}));
    expectWebrtcbinReceives("chat", "after restart");
  }
  EXPECT_THAT(m_webrtcbin->state().errors, IsEmpty());
  EXPECT_FALSE(m_chromium->waitFor("error", 0ms)) << "the page reported an error";
}

INSTANTIATE_TEST_SUITE_P(Roles, InteropHarnessTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace interop
