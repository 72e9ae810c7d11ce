#pragma once

// A peer connection over one webrtcbin in a pipeline of its own. Reference
// counted; the application holds it. Its state lives on the signaling
// thread: public methods called elsewhere hop there, asynchronous steps run
// one at a time through an OperationsChain, and everything webrtcbin reports
// on its own threads (promise replies, signals, property changes) is
// re-posted there before the observer hears it. Close (or the last
// reference) stops the pipeline, which ends webrtcbin's threads.

#include <gst/gst.h>
#include <gst/webrtc/webrtc.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "api/peer_connection_interface.h"
#include "gst/bus_watch.h"
#include "gst/gst_ptr.h"
#include "peer_connection/data_channel.h"
#include "peer_connection/jsep_session_description.h"
#include "peer_connection/operations_chain.h"
#include "peer_connection/peer_connection_media.h"

namespace rtc {
class Thread;
}  // namespace rtc

namespace webrtc {

class PeerConnection : public PeerConnectionInterface {
public:
  struct Environment {
    rtc::Thread* signalingThread = nullptr;
    // rtc::AdapterType bits ICE leaves out.
    int networkIgnoreMask = 0;
    // The codec factories and settings of the media side (its thread and
    // observer are filled in by the peer connection).
    PeerConnectionMedia::Dependencies media;
    // Kept for the peer connection's life: an observer standing between it
    // and the caller's (the factory's relay of remote audio tracks).
    std::shared_ptr<PeerConnectionObserver> observerOwner;
  };

  // Signaling thread.
  static RTCErrorOr<rtc::scoped_refptr<PeerConnectionInterface>> Create(const Environment& environment,
                                                                        const RTCConfiguration& configuration,
                                                                        PeerConnectionObserver* observer);

  RTCErrorOr<rtc::scoped_refptr<RtpSenderInterface>> AddTrack(rtc::scoped_refptr<MediaStreamTrackInterface> track,
                                                              const std::vector<std::string>& stream_ids) override;
  RTCErrorOr<rtc::scoped_refptr<RtpSenderInterface>> AddTrack(
      rtc::scoped_refptr<MediaStreamTrackInterface> track, const std::vector<std::string>& stream_ids,
      const std::vector<RtpEncodingParameters>& init_send_encodings) override;
  RTCError RemoveTrackOrError(rtc::scoped_refptr<RtpSenderInterface> sender) override;
  std::vector<rtc::scoped_refptr<RtpSenderInterface>> GetSenders() const override;
  std::vector<rtc::scoped_refptr<RtpReceiverInterface>> GetReceivers() const override;
  std::vector<rtc::scoped_refptr<RtpTransceiverInterface>> GetTransceivers() const override;
  RTCErrorOr<rtc::scoped_refptr<DataChannelInterface>> CreateDataChannelOrError(
      const std::string& label, const DataChannelInit* config) override;
  void GetStats(RTCStatsCollectorCallback* callback) override;
  const SessionDescriptionInterface* local_description() const override;
  const SessionDescriptionInterface* remote_description() const override;
  const SessionDescriptionInterface* current_local_description() const override;
  const SessionDescriptionInterface* current_remote_description() const override;
  const SessionDescriptionInterface* pending_local_description() const override;
  const SessionDescriptionInterface* pending_remote_description() const override;
  void RestartIce() override;
  void CreateOffer(CreateSessionDescriptionObserver* observer, const RTCOfferAnswerOptions& options) override;
  void CreateAnswer(CreateSessionDescriptionObserver* observer, const RTCOfferAnswerOptions& options) override;
  void SetLocalDescription(SetSessionDescriptionObserver* observer, SessionDescriptionInterface* desc) override;
  void SetLocalDescription(std::unique_ptr<SessionDescriptionInterface> desc,
                           rtc::scoped_refptr<SetLocalDescriptionObserverInterface> observer) override;
  void SetRemoteDescription(SetSessionDescriptionObserver* observer, SessionDescriptionInterface* desc) override;
  void SetRemoteDescription(std::unique_ptr<SessionDescriptionInterface> desc,
                            rtc::scoped_refptr<SetRemoteDescriptionObserverInterface> observer) override;
  RTCConfiguration GetConfiguration() override;
  RTCError SetConfiguration(const RTCConfiguration& config) override;
  bool AddIceCandidate(const IceCandidateInterface* candidate) override;
  void AddIceCandidate(std::unique_ptr<IceCandidateInterface> candidate,
                       std::function<void(RTCError)> callback) override;
  bool RemoveIceCandidates(const std::vector<cricket::Candidate>& candidates) override;
  SignalingState signaling_state() override;
  IceConnectionState ice_connection_state() override;
  IceConnectionState standardized_ice_connection_state() override;
  PeerConnectionState peer_connection_state() override;
  IceGatheringState ice_gathering_state() override;
  absl::optional<bool> can_trickle_ice_candidates() override;
  void Close() override;
  rtc::Thread* signaling_thread() const override { return m_signalingThread; }

  // Counts its own references so that posted work can tell a live peer
  // connection from one being destroyed.
  void AddRef() const override;
  rtc::RefCountReleaseStatus Release() const override;

protected:
  PeerConnection(const Environment& environment, const RTCConfiguration& configuration,
                 PeerConnectionObserver* observer);
  ~PeerConnection() override;

private:
  // What posted tasks and webrtcbin's callbacks reach the peer connection
  // through; cleared on the signaling thread when it closes.
  struct Link {
    PeerConnection* pc = nullptr;
  };
  struct HandlerContext {
    std::shared_ptr<Link> link;
    rtc::Thread* thread;
  };
  // A promise reply as the signaling thread sees it.
  struct Reply {
    bool ok = false;
    std::string error;
    std::string sdp;  // create-offer / create-answer
    GstStructure* structure = nullptr;  // get-stats, owned
  };
  // Completion of a description step, whichever observer form was used.
  using DescriptionDone = absl::AnyInvocable<void(RTCError) &&>;
  using SdpDone = absl::AnyInvocable<void(RTCErrorOr<std::unique_ptr<SessionDescriptionInterface>>) &&>;

  RTCError initialize(PeerConnectionMedia::Dependencies media);
  RTCError applyConfiguration(const RTCConfiguration& configuration, bool initial);

  template <class F>
  auto onSignaling(F&& f) const;
  void postToSignaling(absl::AnyInvocable<void() &&> task) const;
  void connect(gpointer instance, const char* signal, GCallback callback);
  // Emits `signal` with `argument` and a promise whose reply reaches onReply
  // (or onStatsReply when `field` is null) on the signaling thread.
  void emitWithPromise(const char* signal, gpointer argument, uint64_t id, const char* field);

  // webrtcbin callbacks (its threads).
  static void post(const HandlerContext* context, absl::AnyInvocable<void(PeerConnection&) &&> task);
  // Runs `task` on a peer connection that is still open, holding a reference
  // meanwhile, so that an observer may drop the application's last one.
  static void withPeerConnection(const Link& link, absl::AnyInvocable<void(PeerConnection&) &&> task);
  bool tryAddRef() const;
  static void onIceCandidate(GstElement* webrtcbin, guint mline, gchar* candidate, gpointer data);
  static void onNegotiationNeeded(GstElement* webrtcbin, gpointer data);
  static void onDataChannel(GstElement* webrtcbin, GstWebRTCDataChannel* channel, gpointer data);
  static void onConnectionState(GObject* object, GParamSpec* property, gpointer data);
  static void onGatheringState(GObject* object, GParamSpec* property, gpointer data);
  static void onIceTransportState(GObject* object, GParamSpec* property, gpointer data);
  static void onPadAdded(GstElement* webrtcbin, GstPad* pad, gpointer data);
  static void onPromiseReply(GstPromise* promise, gpointer data);

  // Steps (signaling thread).
  void createSdp(bool offer, rtc::scoped_refptr<CreateSessionDescriptionObserver> observer,
                 const RTCOfferAnswerOptions& options);
  void startCreateSdp(uint64_t id, bool offer, const RTCOfferAnswerOptions& options, SdpDone done);
  std::string credentialsFor(bool offer, bool restart, const std::string& sdp);
  void setDescription(bool local, std::unique_ptr<SessionDescriptionInterface> desc, DescriptionDone done);
  // Reports the outcome to an observer of the older, pointer-taking form.
  DescriptionDone reportTo(SetSessionDescriptionObserver* observer);
  void startSetDescription(uint64_t id, bool local, std::unique_ptr<SessionDescriptionInterface> desc,
                           DescriptionDone done);
  RTCError checkDescription(bool local, const JsepSessionDescription& desc) const;
  void applyDescription(bool local, std::unique_ptr<JsepSessionDescription> desc);
  RTCError addCandidateNow(const IceCandidateInterface& candidate);
  void onReply(uint64_t id, Reply reply);
  void onStatsReply(uint64_t id, Reply reply);

  // webrtcbin's reports on the signaling thread.
  void handleLocalCandidate(guint mline, const std::string& text);
  void handleNegotiationNeeded();
  bool needsNegotiation() const;
  void requestNegotiationIfNeeded();
  // The highest stream id webrtcbin takes now.
  uint32_t sctpChannelLimit() const;
  void handleRemoteDataChannel(rtc::scoped_refptr<DataChannel> channel);
  void handleConnectionState(PeerConnectionState state);
  void handleGatheringState(IceGatheringState state);
  void refreshIceTransports();
  void updateIceConnectionState();
  void setSignalingState(SignalingState state);

  void teardown(bool notify);

  mutable std::atomic<int> m_refCount{0};
  rtc::Thread* const m_signalingThread;
  const int m_networkIgnoreMask;
  // Declared before m_observer so that it goes last.
  const std::shared_ptr<PeerConnectionObserver> m_observerOwner;
  PeerConnectionObserver* const m_observer;
  const std::shared_ptr<Link> m_link;
  RTCConfiguration m_configuration;

  gst::GObjectPtr<GstElement> m_pipeline;
  GstElement* m_webrtcbin = nullptr;  // owned by the pipeline
  std::unique_ptr<gst::BusWatch> m_busWatch;
  std::unique_ptr<PeerConnectionMedia> m_media;
  std::vector<gulong> m_handlers;
  struct IceTransport {
    gst::GObjectPtr<GObject> transport;
    gulong handler = 0;
  };
  std::vector<IceTransport> m_iceTransports;

  // Signaling thread only from here on.
  bool m_closed = false;
  OperationsChain m_operations;
  absl::AnyInvocable<void(Reply) &&> m_onReply;
  uint64_t m_nextStatsId = 1;
  std::map<uint64_t, rtc::scoped_refptr<RTCStatsCollectorCallback>> m_statsCallbacks;
  std::vector<rtc::scoped_refptr<DataChannel>> m_dataChannels;

  SignalingState m_signalingState = kStable;
  IceConnectionState m_iceConnectionState = kIceConnectionNew;
  PeerConnectionState m_connectionState = PeerConnectionState::kNew;
  IceGatheringState m_gatheringState = kIceGatheringNew;
  uint32_t m_negotiationEventId = 0;
  bool m_negotiationNeeded = false;

  std::unique_ptr<JsepSessionDescription> m_currentLocal;
  std::unique_ptr<JsepSessionDescription> m_pendingLocal;
  std::unique_ptr<JsepSessionDescription> m_currentRemote;
  std::unique_ptr<JsepSessionDescription> m_pendingRemote;
  bool m_iceRestartPending = false;
};

}  // namespace webrtc
