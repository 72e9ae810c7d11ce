// The editable model behind SessionDescriptionInterface: edits made through
// description() show in ToString, in the summary the peer connection reads
// and in what reaches webrtcbin; an edited offer goes through two real peer
// connections over 127.0.0.1 and the answerer sees and answers the edit.

#include <gtest/gtest.h>

#include <algorithm>

#include "api/audio_options.h"
#include "api/make_ref_counted.h"
#include "media/base/adapted_video_track_source.h"
#include "pc/session_description.h"
#include "peer_connection/jsep_session_description.h"
#include "peer_connection_test_support.h"

namespace webrtc::test {
namespace {

const std::string kOffer =
    "v=0\r\no=- 42 7 IN IP4 0.0.0.0\r\ns=-\r\nt=0 0\r\na=group:BUNDLE a v\r\n"
    "m=audio 9 UDP/TLS/RTP/SAVPF 111 0\r\nc=IN IP4 0.0.0.0\r\na=ice-ufrag:uf\r\na=ice-pwd:passwordpasswordpassword\r\n"
    "a=fingerprint:sha-256 AA:BB\r\na=setup:actpass\r\na=mid:a\r\na=sendrecv\r\na=rtcp-mux\r\n"
    "a=rtpmap:111 opus/48000/2\r\na=fmtp:111 stereo=1\r\n"
    "m=video 9 UDP/TLS/RTP/SAVPF 96 97\r\nc=IN IP4 0.0.0.0\r\na=ice-ufrag:uf\r\na=ice-pwd:passwordpasswordpassword\r\n"
    "a=fingerprint:sha-256 AA:BB\r\na=setup:actpass\r\na=mid:v\r\na=recvonly\r\na=rtcp-mux\r\n"
    "a=rtpmap:96 VP8/90000\r\na=rtpmap:97 VP9/90000\r\n";

TEST(SdpDescriptionTest, EditsThroughDescriptionShowEverywhere) {
  SdpParseError error;
  std::unique_ptr<SessionDescriptionInterface> desc = CreateSessionDescription(SdpType::kOffer, kOffer, &error);
  ASSERT_NE(desc, nullptr) << error.description;
  EXPECT_EQ(ToText(*desc), kOffer);
  const SessionDescriptionInterface& constDesc = *desc;
  ASSERT_NE(constDesc.description(), nullptr);
  EXPECT_EQ(constDesc.description()->contents().size(), 2u);

  cricket::SessionDescription* model = desc->description();
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(ToText(*desc), kOffer);  // handed out, not yet edited
  cricket::AudioContentDescription* audio = model->contents()[0].media_description()->as_audio();
  ASSERT_NE(audio, nullptr);
  std::vector<cricket::Codec> codecs = audio->codecs();
  ASSERT_TRUE(codecs[0].IsNamed("opus"));
  codecs[0].SetParam("stereo", "0");
  audio->set_codecs(codecs);
  std::string expected = kOffer;
  expected.replace(expected.find("stereo=1"), 8, "stereo=0");
  EXPECT_EQ(ToText(*desc), expected);

  // A copy carries the edit; later edits of the original do not reach it.
  std::unique_ptr<SessionDescriptionInterface> copy = desc->Clone();
  model->RemoveContentByName("v");
  EXPECT_EQ(desc->number_of_mediasections(), 1u);
  EXPECT_EQ(ToText(*copy), expected);
  EXPECT_EQ(copy->number_of_mediasections(), 2u);
  EXPECT_EQ(desc->session_id(), "42");
  EXPECT_EQ(desc->session_version(), "7");

  // The summary the peer connection reads follows the edit.
  auto* jsep = static_cast<JsepSessionDescription*>(desc.get());
  ASSERT_EQ(jsep->summary().sections().size(), 1u);
  EXPECT_EQ(jsep->summary().sections()[0].mid, "a");
  EXPECT_EQ(jsep->sdp(), expected.substr(0, expected.find("m=video")));

  std::unique_ptr<SessionDescriptionInterface> rollback = CreateSessionDescription(SdpType::kRollback, "", &error);
  ASSERT_NE(rollback, nullptr);
  EXPECT_EQ(rollback->description(), nullptr);
  EXPECT_EQ(ToText(*rollback), "");
}

TEST(SdpDescriptionTest, MalformedCodecLinesAreRefusedWithTheLine) {
  const struct {
    std::string from;
    std::string to;
  } cases[] = {
      {"UDP/TLS/RTP/SAVPF 96 97", "UDP/TLS/RTP/SAVPF 96 96"},
      {"UDP/TLS/RTP/SAVPF 111 0", "UDP/TLS/RTP/SAVPF 111 opus"},
      {"a=rtpmap:96 VP8/90000", "a=rtpmap:96 VP8"},
  };
  for (const auto& c : cases) {
    std::string text = kOffer;
    text.replace(text.find(c.from), c.from.size(), c.to);
    SdpParseError error;
    EXPECT_EQ(CreateSessionDescription(SdpType::kOffer, text, &error), nullptr) << c.to;
    EXPECT_NE(text.find(error.line), std::string::npos) << error.line;
    EXPECT_NE(error.line.find(c.to), std::string::npos) << error.line;
    EXPECT_FALSE(error.description.empty());
    std::unique_ptr<SessionDescriptionInterface> old(CreateSessionDescription("offer", text, &error));
    EXPECT_EQ(old, nullptr);
  }
}

class StillVideoSource : public rtc::AdaptedVideoTrackSource {};

// One audio and one video track on `pc`, from `factory`.
void addTracks(PeerConnectionFactoryInterface& factory, PeerConnectionInterface& pc) {
  auto audio = factory.CreateAudioTrack("mic", factory.CreateAudioSource(cricket::AudioOptions()).get());
  ASSERT_TRUE(pc.AddTrack(audio, {"s"}).ok());
  auto video = factory.CreateVideoTrack(rtc::make_ref_counted<StillVideoSource>(), "cam");
  ASSERT_TRUE(pc.AddTrack(video, {"s"}).ok());
}

std::string textOf(rtc::Thread* signaling, const std::function<const SessionDescriptionInterface*()>& get) {
  return signaling->BlockingCall([&] {
    const SessionDescriptionInterface* desc = get();
    return desc != nullptr ? ToText(*desc) : std::string();
  });
}

// The far side's candidates that waited for `peer`'s remote description.
void flushPending(rtc::Thread* signaling, Peer& peer) {
  signaling->BlockingCall([&] {
    auto pending = std::move(peer.pendingCandidates);
    peer.pendingCandidates.clear();
    for (auto& candidate : pending) {
      peer.pc->AddIceCandidate(std::move(candidate), [&peer](RTCError result) {
        if (!result.ok()) ++peer.candidateErrors;
      });
    }
  });
}

// The first Opus codec of the text.
cricket::Codec opusOf(const std::string& text) {
  std::unique_ptr<SessionDescriptionInterface> desc = CreateSessionDescription(SdpType::kOffer, text, nullptr);
  EXPECT_NE(desc, nullptr) << text;
  if (!desc) return {};
  const cricket::ContentInfo* audio = desc->description()->FirstContentByType(cricket::MEDIA_TYPE_AUDIO);
  EXPECT_NE(audio, nullptr) << text;
  if (audio == nullptr) return {};
  for (const cricket::Codec& codec : audio->media_description()->codecs()) {
    if (codec.IsNamed("opus")) return codec;
  }
  ADD_FAILURE() << "no Opus in " << text;
  return {};
}

// The offerer edits its offer as the call core does before
// SetLocalDescription (Opus DTX and bitrate, audio NACK, and stereo as a
// media server would offer it); the answerer edits the offer it receives
// (stereo off) before SetRemoteDescription. Both peer connections take the
// edited texts, the answer carries the edits and the call connects.
void negotiateEdited() {
  LoopbackPair pair;
  ASSERT_TRUE(pair.a.pc && pair.b.pc);
  addTracks(pair.factory(), *pair.a.pc);
  addTracks(pair.factory(), *pair.b.pc);

  auto offer = CreateOffer(pair.signaling(), *pair.a.pc);
  ASSERT_TRUE(offer.ok()) << offer.error().message();
  std::unique_ptr<SessionDescriptionInterface> desc = offer.MoveValue();
  const std::string created = ToText(*desc);
  ASSERT_FALSE(opusOf(created).HasFeedbackParam(cricket::FeedbackParam("nack", "pli"))) << created;

  cricket::SessionDescription* model = desc->description();
  ASSERT_NE(model, nullptr);
  for (cricket::ContentInfo& content : model->contents()) {
    cricket::AudioContentDescription* audio = content.media_description()->as_audio();
    if (audio == nullptr) continue;
    std::vector<cricket::AudioCodec> codecs = audio->codecs();
    for (cricket::AudioCodec& codec : codecs) {
      codec.AddFeedbackParam(cricket::FeedbackParam("nack", ""));
      codec.AddFeedbackParam(cricket::FeedbackParam("nack", "pli"));
      if (!codec.IsNamed("opus")) continue;
      codec.SetParam("usedtx", 1);
      codec.SetParam("maxaveragebitrate", 32000);
      codec.SetParam("stereo", 1);
    }
    audio->set_codecs(codecs);
  }
  const std::string edited = ToText(*desc);
  ASSERT_NE(edited, created);
  ASSERT_TRUE(SetLocal(pair.signaling(), *pair.a.pc, std::move(desc)).ok());
  // What webrtcbin took, and what goes to the far side, is the edited text.
  EXPECT_EQ(textOf(pair.signaling(), [&] { return pair.a.pc->local_description(); }), edited);

  SdpParseError error;
  std::unique_ptr<SessionDescriptionInterface> remote = CreateSessionDescription(SdpType::kOffer, edited, &error);
  ASSERT_NE(remote, nullptr) << error.description;
  for (cricket::ContentInfo& content : remote->description()->contents()) {
    cricket::MediaContentDescription* media = content.media_description();
    std::vector<cricket::Codec> codecs = media->codecs();
    for (cricket::Codec& codec : codecs) {
      if (auto stereo = codec.params.find("stereo"); stereo != codec.params.end()) stereo->second = "0";
    }
    media->set_codecs(codecs);
  }
  const std::string received = ToText(*remote);
  ASSERT_NE(received, edited);
  ASSERT_TRUE(SetRemote(pair.signaling(), *pair.b.pc, std::move(remote)).ok());
  flushPending(pair.signaling(), pair.b);
  EXPECT_EQ(textOf(pair.signaling(), [&] { return pair.b.pc->remote_description(); }), received);

  auto answer = CreateAnswer(pair.signaling(), *pair.b.pc);
  ASSERT_TRUE(answer.ok()) << answer.error().message();
  const std::string answerText = ToText(*answer.value());
  // webrtcbin answers with the parameters and feedback it was offered.
  const cricket::Codec answered = opusOf(answerText);
  std::string value;
  EXPECT_TRUE(answered.GetParam("stereo", &value) && value == "0") << answerText;
  EXPECT_TRUE(answered.GetParam("usedtx", &value) && value == "1") << answerText;
  EXPECT_TRUE(answered.GetParam("maxaveragebitrate", &value) && value == "32000") << answerText;
  EXPECT_TRUE(answered.HasFeedbackParam(cricket::FeedbackParam("nack", "pli"))) << answerText;

  ASSERT_TRUE(SetLocal(pair.signaling(), *pair.b.pc, answer.MoveValue()).ok());
  ASSERT_TRUE(SetRemote(pair.signaling(), *pair.a.pc, CreateSessionDescription(SdpType::kAnswer, answerText)).ok());
  flushPending(pair.signaling(), pair.a);
  EXPECT_TRUE(pair.WaitConnected());
  EXPECT_EQ(pair.a.candidateErrors + pair.b.candidateErrors, 0);
}

TEST(SdpLoopbackTest, EditedDescriptionsAreNegotiatedAndLeaveNoThreadBehind) {
  negotiateEdited();
  // Idle pool threads of the first call may still be winding down: take the
  // lowest count seen while they settle.
  int baseline = CountThreads();
  WaitUntil(
      [&] {
        baseline = std::min(baseline, CountThreads());
        return false;
      },
      300ms);
  negotiateEdited();
  EXPECT_TRUE(WaitUntil([&] { return CountThreads() <= baseline; }))
      << "threads: " << CountThreads() << ", before: " << baseline;
}

}  // namespace
}  // namespace webrtc::test
