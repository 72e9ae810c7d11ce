#include "peer_connection/peer_connection_media.h"

#include <gst/webrtc/webrtc.h>

#include <algorithm>
#include <random>
#include <utility>

#include "api/video_codecs/video_decoder_factory.h"
#include "api/video_codecs/video_encoder_factory.h"
#include "gst/gst_ptr.h"
#include "media/audio_receive_stream.h"
#include "media/audio_send_stream.h"
#include "media/receive_chain.h"
#include "media/rtp_codecs.h"
#include "media/rtp_receiver.h"
#include "media/rtp_sender.h"
#include "media/rtp_transceiver.h"
#include "media/send_chain.h"
#include "media/video_receive_stream.h"
#include "media/video_send_stream.h"
#include "pc/audio_track.h"
#include "pc/media_stream.h"
#include "pc/video_track.h"
#include "rtc_base/thread.h"

namespace webrtc {

namespace {

using webrtc_engine::MediaDescription;
using webrtc_engine::RtpCodec;
using webrtc_engine::RtpCodecs;

constexpr char kAudioCaps[] = "application/x-rtp,media=audio,encoding-name=OPUS,payload=111,clock-rate=48000";
constexpr char kVideoCaps[] = "application/x-rtp,media=video,encoding-name=VP8,payload=96,clock-rate=90000";
constexpr TimeDelta kPollInterval = TimeDelta::Seconds(1);

// Every transceiver of webrtcbin, each a new reference.
std::vector<gst::GObjectPtr<GObject>> webrtcbinTransceivers(GstElement* webrtcbin) {
  std::vector<gst::GObjectPtr<GObject>> result;
  GArray* transceivers = nullptr;
  g_signal_emit_by_name(webrtcbin, "get-transceivers", &transceivers);
  for (guint i = 0; transceivers != nullptr && i < transceivers->len; ++i) {
    result.push_back(gst::GObjectPtr<GObject>::ref(g_array_index(transceivers, GObject*, i)));
  }
  if (transceivers != nullptr) g_array_unref(transceivers);
  return result;
}

std::string stringProperty(GObject* object, const char* name) {
  gchar* value = nullptr;
  g_object_get(object, name, &value, nullptr);
  std::string result = value != nullptr ? value : "";
  g_free(value);
  return result;
}

std::optional<MediaDescription> parse(const SessionDescriptionInterface* description) {
  if (description == nullptr) return std::nullopt;
  std::string text;
  if (!description->ToString(&text)) return std::nullopt;
  return MediaDescription::Parse(text);
}

uint32_t randomSsrc() {
  static std::mutex mutex;
  static std::mt19937 generator{std::random_device{}()};
  std::lock_guard lock(mutex);
  return std::uniform_int_distribution<uint32_t>(1, 0xFFFFFFFEu)(generator);
}

struct PollContext {
  std::shared_ptr<void> alive;
  rtc::Thread* thread;
  PeerConnectionMedia* media;
  std::function<void(PeerConnectionMedia*, std::map<uint32_t, std::pair<double, std::optional<double>>>)> apply;
};

}  // namespace

PeerConnectionMedia::PeerConnectionMedia(GstElement* pipeline, GstElement* webrtcbin, Dependencies dependencies)
    : m_pipeline(pipeline), m_webrtcbin(webrtcbin), m_dependencies(std::move(dependencies)) {}

PeerConnectionMedia::~PeerConnectionMedia() { m_alive->open = false; }

// ---------------------------------------------------------------------------
// Senders

std::vector<RtpCodec> PeerConnectionMedia::sendableCodecs(cricket::MediaType kind) const {
  if (kind == cricket::MEDIA_TYPE_VIDEO) return RtpCodecs::SendableVideoCodecs(m_dependencies.videoEncoderFactory);
  if (kind == cricket::MEDIA_TYPE_AUDIO && m_dependencies.audioEncoderFactory) return {RtpCodecs::Opus()};
  return {};
}

GObject* PeerConnectionMedia::webrtcbinTransceiverForMline(int mline) const {
  for (auto& transceiver : webrtcbinTransceivers(m_webrtcbin)) {
    guint index = G_MAXUINT;
    g_object_get(transceiver.get(), "mlineindex", &index, nullptr);
    if (index == static_cast<guint>(mline)) return G_OBJECT(g_object_ref(transceiver.get()));
  }
  return nullptr;
}

std::optional<std::pair<int, RtpCodec>> PeerConnectionMedia::reusableSection(cricket::MediaType kind) const {
  // webrtcbin 1.22 cannot change the direction of an m-section once it is
  // negotiated, so only a section of the offer being answered, which we
  // never answered before, can take a track; otherwise a new one is made.
  if (!m_remote || !m_remoteIsOffer) return std::nullopt;
  const auto& sections = m_remote->sections();
  for (size_t i = 0; i < sections.size(); ++i) {
    const MediaDescription::Section& section = sections[i];
    if (section.kind != kind || section.rejected() || section.mid.empty()) continue;
    if (m_currentLocal && m_currentLocal->sectionWithMid(section.mid) != nullptr) continue;
    const bool taken = std::any_of(m_senders.begin(), m_senders.end(), [&](const auto& sender) {
      if (sender->mid() == section.mid) return true;
      guint index = G_MAXUINT;
      g_object_get(sender->chain().transceiver(), "mlineindex", &index, nullptr);
      return index == static_cast<guint>(i);
    });
    if (taken) continue;
    if (std::optional<RtpCodec> codec = RtpCodecs::ChooseFrom(section, sendableCodecs(kind))) {
      return std::make_pair(static_cast<int>(i), *codec);
    }
  }
  return std::nullopt;
}

RTCErrorOr<rtc::scoped_refptr<RtpSenderInterface>> PeerConnectionMedia::AddTrack(
    rtc::scoped_refptr<MediaStreamTrackInterface> track, const std::vector<std::string>& stream_ids,
    const std::vector<RtpEncodingParameters>& init_send_encodings) {
  if (!track) return RTCError(RTCErrorType::INVALID_PARAMETER, "the track is null");
  if (m_closed) return RTCError(RTCErrorType::INVALID_STATE, "the peer connection is closed");
  const std::string kindName = track->kind();
  cricket::MediaType kind = cricket::MEDIA_TYPE_UNSUPPORTED;
  if (kindName == MediaStreamTrackInterface::kAudioKind) kind = cricket::MEDIA_TYPE_AUDIO;
  if (kindName == MediaStreamTrackInterface::kVideoKind) kind = cricket::MEDIA_TYPE_VIDEO;
  if (kind == cricket::MEDIA_TYPE_UNSUPPORTED) {
    return RTCError(RTCErrorType::INVALID_PARAMETER, "the track is neither audio nor video");
  }
  for (const auto& sender : m_senders) {
    if (sender->track() == track) {
      return RTCError(RTCErrorType::INVALID_PARAMETER, "the track already has a sender: " + track->id());
    }
  }
  if (init_send_encodings.size() > 1) {
    return RTCError(RTCErrorType::UNSUPPORTED_PARAMETER, "simulcast (more than one encoding) is not supported");
  }
  const RtpEncodingParameters encoding = init_send_encodings.empty() ? RtpEncodingParameters() : init_send_encodings[0];
  if (std::optional<RTCError> problem = webrtc_engine::RtpSender::CheckEncoding(encoding, kind)) return *problem;

  webrtc_engine::SendChain::Options options;
  std::string reusedMid;
  if (std::optional<std::pair<int, RtpCodec>> reuse = reusableSection(kind)) {
    // A section the far side offered: answer it with this track, in its
    // payload type.
    options.codec = reuse->second;
    options.padName = "sink_" + std::to_string(reuse->first);
    reusedMid = m_remote->sections()[static_cast<size_t>(reuse->first)].mid;
    if (GObject* existing = webrtcbinTransceiverForMline(reuse->first)) {
      g_object_set(existing, "direction", GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDRECV, nullptr);
      g_object_unref(existing);
    }
  } else {
    const std::vector<RtpCodec> codecs = sendableCodecs(kind);
    if (codecs.empty()) {
      return RTCError(RTCErrorType::UNSUPPORTED_OPERATION,
                      std::string("no ") + kindName + " encoder that can be sent over webrtcbin");
    }
    options.codec = codecs.front();
    // A new m-section goes after every one negotiated so far (data included):
    // webrtcbin places the transceiver of pad sink_<n> at m-line n.
    size_t next = m_nextMline;
    if (m_currentLocal) next = std::max(next, m_currentLocal->sections().size());
    if (m_remote) next = std::max(next, m_remote->sections().size());
    options.padName = "sink_" + std::to_string(next);
    m_nextMline = next + 1;
  }
  options.ssrc = randomSsrc();
  options.mtu = m_dependencies.maxVideoPacketSize;
  options.streamId = stream_ids.empty() ? std::string("-") : stream_ids.front();
  std::string error;
  std::unique_ptr<webrtc_engine::SendChain> chain =
      webrtc_engine::SendChain::Create(m_pipeline, m_webrtcbin, options, &error);
  if (!chain) return RTCError(RTCErrorType::INTERNAL_ERROR, "cannot send " + kindName + ": " + error);

  std::unique_ptr<webrtc_engine::VideoSendStream> video;
  std::unique_ptr<webrtc_engine::AudioSendStream> audio;
  if (kind == cricket::MEDIA_TYPE_VIDEO) {
    video = std::make_unique<webrtc_engine::VideoSendStream>(m_dependencies.videoEncoderFactory, options.codec,
                                                              chain.get(), m_dependencies.maxVideoPacketSize);
  } else {
    audio = std::make_unique<webrtc_engine::AudioSendStream>(m_dependencies.audioEncoderFactory, options.codec,
                                                              chain.get(), m_dependencies.audioSendStreamFilter);
  }
  webrtc_engine::RtpSender::Config config;
  config.kind = kind;
  config.id = track->id();
  config.streamIds = stream_ids;
  config.encoding = encoding;
  GObject* gstTransceiver = chain->transceiver();
  rtc::scoped_refptr<webrtc_engine::RtpSender> sender =
      webrtc_engine::RtpSender::Create(config, std::move(chain), std::move(video), std::move(audio));
  sender->SetTrack(track.get());
  sender->setConnected(m_connected);
  if (!reusedMid.empty()) sender->setNegotiated(reusedMid, false, {});

  rtc::scoped_refptr<webrtc_engine::RtpTransceiver> transceiver;
  for (const auto& candidate : m_transceivers) {
    if (candidate->transceiver() == gstTransceiver || (!reusedMid.empty() && candidate->mid() == reusedMid)) {
      transceiver = candidate;
    }
  }
  if (!transceiver) {
    transceiver = webrtc_engine::RtpTransceiver::Create(kind, gstTransceiver);
    m_transceivers.push_back(transceiver);
  }
  transceiver->setTransceiver(gstTransceiver);
  if (!reusedMid.empty()) transceiver->setMid(reusedMid);
  transceiver->setSender(sender);
  {
    std::lock_guard lock(m_senderMutex);
    m_senders.push_back(sender);
  }
  if (m_connected) schedulePoll();
  return rtc::scoped_refptr<RtpSenderInterface>(sender);
}

RTCError PeerConnectionMedia::RemoveTrack(rtc::scoped_refptr<RtpSenderInterface> sender) {
  if (!sender) return RTCError(RTCErrorType::INVALID_PARAMETER, "the sender is null");
  const auto found = std::find_if(m_senders.begin(), m_senders.end(),
                                  [&](const auto& ours) { return ours.get() == sender.get(); });
  if (found == m_senders.end()) {
    return RTCError(RTCErrorType::INVALID_PARAMETER, "the sender does not belong to this peer connection");
  }
  // The m-section stays as negotiated (webrtcbin 1.22 cannot renegotiate its
  // direction); it just carries no media any more.
  (*found)->removeTrack();
  return RTCError::OK();
}

std::vector<rtc::scoped_refptr<RtpSenderInterface>> PeerConnectionMedia::GetSenders() const {
  return {m_senders.begin(), m_senders.end()};
}

std::vector<rtc::scoped_refptr<RtpReceiverInterface>> PeerConnectionMedia::GetReceivers() const {
  return {m_receivers.begin(), m_receivers.end()};
}

std::vector<rtc::scoped_refptr<RtpTransceiverInterface>> PeerConnectionMedia::GetTransceivers() const {
  return {m_transceivers.begin(), m_transceivers.end()};
}

// ---------------------------------------------------------------------------
// Negotiation

void PeerConnectionMedia::PrepareOffer(const PeerConnectionInterface::RTCOfferAnswerOptions& options) {
  if (options.offer_to_receive_audio > 0 && !hasTransceiverOfKind("audio")) addReceiveOnly(kAudioCaps);
  if (options.offer_to_receive_video > 0 && !hasTransceiverOfKind("video")) addReceiveOnly(kVideoCaps);
}

bool PeerConnectionMedia::NeedsNegotiation() const {
  // A new track always gets a new m-section (or one of the offer being
  // answered), so only transceivers without a mid wait for negotiation.
  for (auto& transceiver : webrtcbinTransceivers(m_webrtcbin)) {
    if (stringProperty(transceiver.get(), "mid").empty()) return true;
  }
  return false;
}

bool PeerConnectionMedia::hasTransceiverOfKind(const char* media) const {
  const GstWebRTCKind wanted = g_str_equal(media, "audio") ? GST_WEBRTC_KIND_AUDIO : GST_WEBRTC_KIND_VIDEO;
  for (auto& transceiver : webrtcbinTransceivers(m_webrtcbin)) {
    GstWebRTCKind kind = GST_WEBRTC_KIND_UNKNOWN;
    g_object_get(transceiver.get(), "kind", &kind, nullptr);
    if (kind == wanted) return true;
    GstCaps* caps = nullptr;
    g_object_get(transceiver.get(), "codec-preferences", &caps, nullptr);
    bool found = false;
    if (caps != nullptr) {
      for (guint s = 0; s < gst_caps_get_size(caps) && !found; ++s) {
        const gchar* kindName = gst_structure_get_string(gst_caps_get_structure(caps, s), "media");
        found = kindName != nullptr && g_str_equal(kindName, media);
      }
      gst_caps_unref(caps);
    }
    if (found) return true;
  }
  return false;
}

void PeerConnectionMedia::addReceiveOnly(const char* capsText) {
  GstCaps* caps = gst_caps_from_string(capsText);
  GObject* transceiver = nullptr;
  g_signal_emit_by_name(m_webrtcbin, "add-transceiver", GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_RECVONLY, caps,
                        &transceiver);
  if (transceiver != nullptr) g_object_unref(transceiver);
  gst_caps_unref(caps);
}

std::string PeerConnectionMedia::AdjustLocalDescription(const std::string& sdp) const {
  std::map<std::string, std::string> trackIds;
  for (const auto& sender : m_senders) trackIds[sender->chain().transceiverName()] = sender->id();
  return MediaDescription::RewriteTrackIds(sdp, trackIds);
}

void PeerConnectionMedia::OnDescriptionsApplied(const SessionDescriptionInterface* currentLocal,
                                                const SessionDescriptionInterface* currentRemote,
                                                const SessionDescriptionInterface* pendingLocal,
                                                const SessionDescriptionInterface* pendingRemote) {
  if (m_closed) return;
  (void)pendingLocal;
  m_currentLocal = parse(currentLocal);
  const std::optional<MediaDescription> negotiatedRemote = parse(currentRemote);
  const SessionDescriptionInterface* remote = pendingRemote != nullptr ? pendingRemote : currentRemote;
  std::string remoteText;
  if (remote != nullptr) remote->ToString(&remoteText);
  m_remote = remote != nullptr ? MediaDescription::Parse(remoteText) : std::nullopt;
  m_remoteIsOffer = pendingRemote != nullptr && pendingRemote->GetType() == SdpType::kOffer;

  for (const auto& sender : m_senders) {
    const std::string mid = stringProperty(sender->chain().transceiver(), "mid");
    const MediaDescription::Section* local = m_currentLocal ? m_currentLocal->sectionWithMid(mid) : nullptr;
    const MediaDescription::Section* far = negotiatedRemote ? negotiatedRemote->sectionWithMid(mid) : nullptr;
    const RtpCodec& codec = sender->chain().codec();
    bool sends = local != nullptr && far != nullptr && !local->rejected() && !far->rejected() && local->sends() &&
                 far->receives();
    std::vector<RtpCodec> codecs;
    if (far != nullptr) codecs = far->codecs;
    const bool agreed = std::any_of(codecs.begin(), codecs.end(), [&](const RtpCodec& other) {
      return other.samePayload(codec) || (other.payloadType == codec.payloadType && other.name == codec.name);
    });
    if (sends && !agreed) {
      GST_WARNING("the far side did not accept %s/%d; not sending on %s", codec.name.c_str(), codec.payloadType,
                  mid.c_str());
      sends = false;
    }
    sender->setNegotiated(mid, sends, codecs);
    for (const auto& transceiver : m_transceivers) {
      if (transceiver->transceiver() == sender->chain().transceiver() && !mid.empty()) transceiver->setMid(mid);
    }
  }
  if (m_remote && remoteText != m_lastRemoteText) {
    m_lastRemoteText = remoteText;
    updateReceivers(*m_remote);
  }
}

void PeerConnectionMedia::updateReceivers(const MediaDescription& remote) {
  struct Added {
    rtc::scoped_refptr<webrtc_engine::RtpReceiver> receiver;
    rtc::scoped_refptr<webrtc_engine::RtpTransceiver> transceiver;
  };
  std::vector<Added> added;
  std::vector<rtc::scoped_refptr<webrtc_engine::RtpReceiver>> removed;
  for (const MediaDescription::Section& section : remote.sections()) {
    if ((section.kind != cricket::MEDIA_TYPE_AUDIO && section.kind != cricket::MEDIA_TYPE_VIDEO) ||
        section.mid.empty()) {
      continue;
    }
    std::vector<RtpCodec> codecs;
    for (const RtpCodec& codec : section.codecs) {
      if (RtpCodecs::CanReceive(codec.name)) codecs.push_back(codec);
    }
    const auto existing = std::find_if(m_receivers.begin(), m_receivers.end(),
                                       [&](const auto& receiver) { return receiver->mid() == section.mid; });
    const bool sends = section.sends() && !section.rejected();
    if (existing != m_receivers.end()) {
      if (sends) {
        (*existing)->setNegotiated(codecs, section.ssrcs);
      } else if (!(*existing)->ended()) {
        (*existing)->end();
        removed.push_back(*existing);
      }
      continue;
    }
    if (!sends) continue;

    std::shared_ptr<webrtc_engine::ReceiveStream> stream = receiveStreamFor(section.mid, section.kind);
    const std::string trackId = section.trackId.empty() ? "remote-" + section.mid : section.trackId;
    rtc::scoped_refptr<MediaStreamTrackInterface> track;
    if (section.kind == cricket::MEDIA_TYPE_VIDEO) {
      auto video = std::static_pointer_cast<webrtc_engine::VideoReceiveStream>(stream);
      track = VideoTrack::Create(trackId, video->source(), m_dependencies.signalingThread);
    } else {
      auto audio = std::static_pointer_cast<webrtc_engine::AudioReceiveStream>(stream);
      track = AudioTrack::Create(trackId, audio->source());
    }
    std::vector<rtc::scoped_refptr<MediaStreamInterface>> streams;
    for (const std::string& id : section.streamIds) {
      rtc::scoped_refptr<MediaStream> group = remoteStream(id);
      if (section.kind == cricket::MEDIA_TYPE_VIDEO) {
        group->AddTrack(rtc::scoped_refptr<VideoTrackInterface>(static_cast<VideoTrackInterface*>(track.get())));
      } else {
        group->AddTrack(rtc::scoped_refptr<AudioTrackInterface>(static_cast<AudioTrackInterface*>(track.get())));
      }
      streams.push_back(group);
    }
    webrtc_engine::RtpReceiver::Config config;
    config.kind = section.kind;
    config.id = trackId;
    config.mid = section.mid;
    config.track = track;
    config.streams = streams;
    config.stream = stream;
    config.signalingThread = m_dependencies.signalingThread;
    rtc::scoped_refptr<webrtc_engine::RtpReceiver> receiver = webrtc_engine::RtpReceiver::Create(std::move(config));
    receiver->setNegotiated(codecs, section.ssrcs);
    rtc::scoped_refptr<webrtc_engine::RtpTransceiver> transceiver = transceiverForMid(section.mid, section.kind);
    transceiver->setReceiver(receiver);
    m_receivers.push_back(receiver);
    added.push_back({receiver, transceiver});
  }
  PeerConnectionObserver* observer = m_dependencies.observer;
  if (observer == nullptr) return;
  for (const auto& receiver : removed) observer->OnRemoveTrack(receiver);
  for (const Added& entry : added) {
    observer->OnTrack(entry.transceiver);
    observer->OnAddTrack(entry.receiver, entry.receiver->streams());
  }
}

rtc::scoped_refptr<webrtc_engine::RtpTransceiver> PeerConnectionMedia::transceiverForMid(const std::string& mid,
                                                                                       cricket::MediaType kind) {
  for (const auto& transceiver : m_transceivers) {
    if (transceiver->mid() == mid) return transceiver;
  }
  GObject* gstTransceiver = nullptr;
  auto all = webrtcbinTransceivers(m_webrtcbin);
  for (auto& candidate : all) {
    if (stringProperty(candidate.get(), "mid") == mid) gstTransceiver = candidate.get();
  }
  for (const auto& transceiver : m_transceivers) {
    if (gstTransceiver != nullptr && transceiver->transceiver() == gstTransceiver) {
      transceiver->setMid(mid);
      return transceiver;
    }
  }
  rtc::scoped_refptr<webrtc_engine::RtpTransceiver> transceiver =
      webrtc_engine::RtpTransceiver::Create(kind, gstTransceiver);
  transceiver->setMid(mid);
  m_transceivers.push_back(transceiver);
  return transceiver;
}

rtc::scoped_refptr<MediaStream> PeerConnectionMedia::remoteStream(const std::string& id) {
  auto found = m_remoteStreams.find(id);
  if (found != m_remoteStreams.end()) return found->second;
  rtc::scoped_refptr<MediaStream> stream = MediaStream::Create(id);
  m_remoteStreams.emplace(id, stream);
  return stream;
}

std::shared_ptr<webrtc_engine::ReceiveStream> PeerConnectionMedia::receiveStreamFor(const std::string& mid,
                                                                                  cricket::MediaType kind) {
  std::lock_guard lock(m_streamMutex);
  auto found = m_receiveStreams.find(mid);
  if (found != m_receiveStreams.end() && found->second->kind() == kind) return found->second;
  std::shared_ptr<webrtc_engine::ReceiveStream> stream;
  if (kind == cricket::MEDIA_TYPE_VIDEO) {
    stream = std::make_shared<webrtc_engine::VideoReceiveStream>(mid, m_dependencies.videoDecoderFactory);
  } else {
    stream = std::make_shared<webrtc_engine::AudioReceiveStream>(mid, m_dependencies.audioDecoderFactory);
  }
  m_receiveStreams[mid] = stream;
  return stream;
}

void PeerConnectionMedia::OnConnectionStateChanged(PeerConnectionInterface::PeerConnectionState state) {
  if (m_closed) return;
  using State = PeerConnectionInterface::PeerConnectionState;
  // A short disconnection keeps the encoders going, as the transport may
  // come back any moment.
  const bool connected = state == State::kConnected || (m_connected && state == State::kDisconnected);
  if (connected == m_connected) return;
  m_connected = connected;
  // The send path reaches the network only now; without a latency the RTP
  // session cannot place packets in running time (RTCP sender reports).
  if (connected) gst_bin_recalculate_latency(GST_BIN(m_pipeline));
  for (const auto& sender : m_senders) sender->setConnected(connected);
  if (connected) schedulePoll();
}

// ---------------------------------------------------------------------------
// Incoming RTP

void PeerConnectionMedia::OnPadAdded(GstPad* pad) {
  if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC) return;
  std::optional<RtpCodec> codec = webrtc_engine::ReceiveChain::CodecOfPad(pad);
  std::string mid;
  if (g_object_class_find_property(G_OBJECT_GET_CLASS(pad), "transceiver") != nullptr) {
    GObject* transceiver = nullptr;
    g_object_get(pad, "transceiver", &transceiver, nullptr);
    if (transceiver != nullptr) {
      mid = stringProperty(transceiver, "mid");
      g_object_unref(transceiver);
    }
  }
  if (codec && RtpCodecs::CanReceive(codec->name)) {
    std::string error;
    std::unique_ptr<webrtc_engine::ReceiveChain> chain =
        webrtc_engine::ReceiveChain::Create(m_pipeline, pad, *codec, receiveStreamFor(mid, codec->kind), &error);
    if (chain) {
      std::lock_guard lock(m_streamMutex);
      m_receiveChains.push_back(std::move(chain));
      return;
    }
    GST_WARNING("incoming %s on %s is dropped: %s", codec->name.c_str(), mid.c_str(), error.c_str());
  }
  // Nobody can consume it; an unlinked pad would stop the stream with
  // not-linked.
  GstElement* sink = gst_element_factory_make("fakesink", nullptr);
  if (sink == nullptr) return;
  g_object_set(sink, "sync", FALSE, "async", FALSE, nullptr);
  gst_bin_add(GST_BIN(m_pipeline), sink);
  gst_element_sync_state_with_parent(sink);
  GstPad* sinkPad = gst_element_get_static_pad(sink, "sink");
  gst_pad_link(pad, sinkPad);
  gst_object_unref(sinkPad);
}

// ---------------------------------------------------------------------------
// Receiver reports, counters, closing

void PeerConnectionMedia::schedulePoll() {
  if (m_polling || m_closed || m_senders.empty() || m_dependencies.signalingThread == nullptr) return;
  m_polling = true;
  std::shared_ptr<Alive> alive = m_alive;
  m_dependencies.signalingThread->PostDelayedTask(
      [this, alive] {
        if (!alive->open) return;
        m_polling = false;
        poll();
        schedulePoll();
      },
      kPollInterval);
}

void PeerConnectionMedia::poll() {
  if (m_webrtcbin == nullptr || !m_connected) return;
  auto* context = new PollContext{m_alive, m_dependencies.signalingThread, this, &PeerConnectionMedia::applyReports};
  GstPromise* promise = gst_promise_new_with_change_func(
      [](GstPromise* promise, gpointer data) {
        const auto* context = static_cast<PollContext*>(data);
        if (gst_promise_wait(promise) != GST_PROMISE_RESULT_REPLIED) return;
        const GstStructure* reply = gst_promise_get_reply(promise);
        if (reply == nullptr) return;
        std::map<uint32_t, std::pair<double, std::optional<double>>> reports;
        gst_structure_foreach(
            reply,
            [](GQuark, const GValue* value, gpointer out) -> gboolean {
              if (!GST_VALUE_HOLDS_STRUCTURE(value)) return TRUE;
              const GstStructure* stats = gst_value_get_structure(value);
              GstWebRTCStatsType type = GstWebRTCStatsType(0);
              if (!gst_structure_get_enum(stats, "type", GST_TYPE_WEBRTC_STATS_TYPE, reinterpret_cast<gint*>(&type)) ||
                  type != GST_WEBRTC_STATS_REMOTE_INBOUND_RTP) {
                return TRUE;
              }
              guint ssrc = 0;
              gdouble fraction = 0;
              gdouble roundTrip = 0;
              if (!gst_structure_get_uint(stats, "ssrc", &ssrc)) return TRUE;
              gst_structure_get_double(stats, "fraction-lost", &fraction);
              std::optional<double> rtt;
              if (gst_structure_get_double(stats, "round-trip-time", &roundTrip) && roundTrip > 0) rtt = roundTrip;
              (*static_cast<std::map<uint32_t, std::pair<double, std::optional<double>>>*>(out))[ssrc] = {fraction,
                                                                                                           rtt};
              return TRUE;
            },
            &reports);
        if (reports.empty()) return;
        context->thread->PostTask([alive = context->alive, media = context->media, apply = context->apply,
                                   reports = std::move(reports)] {
          if (static_cast<Alive*>(alive.get())->open) apply(media, reports);
        });
      },
      context, [](gpointer data) { delete static_cast<PollContext*>(data); });
  g_signal_emit_by_name(m_webrtcbin, "get-stats", nullptr, promise);
  gst_promise_unref(promise);
}

void PeerConnectionMedia::applyReports(const std::map<uint32_t, std::pair<double, std::optional<double>>>& reports) {
  if (m_closed) return;
  for (const auto& sender : m_senders) {
    const auto found = reports.find(sender->chain().ssrc());
    if (found == reports.end()) continue;
    std::optional<TimeDelta> roundTrip;
    if (found->second.second) roundTrip = TimeDelta::Micros(static_cast<int64_t>(*found->second.second * 1e6));
    sender->onReceiverReport(found->second.first, roundTrip);
  }
}

std::vector<webrtc_engine::MediaStreamCounters> PeerConnectionMedia::streamCounters() const {
  std::vector<webrtc_engine::MediaStreamCounters> result;
  {
    std::lock_guard lock(m_senderMutex);
    for (const auto& sender : m_senders) result.push_back(sender->counters());
  }
  std::lock_guard lock(m_streamMutex);
  for (const auto& [mid, stream] : m_receiveStreams) {
    if (stream->firstPacketReceived()) result.push_back(stream->counters());
  }
  return result;
}

void PeerConnectionMedia::Close() {
  if (m_closed) return;
  m_closed = true;
  m_alive->open = false;
  for (const auto& sender : m_senders) sender->close();
  for (const auto& receiver : m_receivers) receiver->end();
  std::vector<std::unique_ptr<webrtc_engine::ReceiveChain>> chains;
  {
    std::lock_guard lock(m_streamMutex);
    for (const auto& [mid, stream] : m_receiveStreams) stream->close();
    chains = std::move(m_receiveChains);
  }
  chains.clear();
}

}  // namespace webrtc
