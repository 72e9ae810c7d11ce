#include "peer_connection/peer_connection_media.h"

#include <gst/webrtc/webrtc.h>

namespace webrtc {

namespace {

constexpr char kAudioCaps[] = "application/x-rtp,media=audio,encoding-name=OPUS,payload=111,clock-rate=48000";
constexpr char kVideoCaps[] = "application/x-rtp,media=video,encoding-name=VP8,payload=96,clock-rate=90000";

}  // namespace

PeerConnectionMedia::PeerConnectionMedia(GstElement* pipeline, GstElement* webrtcbin)
    : m_pipeline(pipeline), m_webrtcbin(webrtcbin) {}

RTCErrorOr<rtc::scoped_refptr<RtpSenderInterface>> PeerConnectionMedia::AddTrack(
    rtc::scoped_refptr<MediaStreamTrackInterface> track, const std::vector<std::string>&,
    const std::vector<RtpEncodingParameters>&) {
  if (!track) return RTCError(RTCErrorType::INVALID_PARAMETER, "the track is null");
  return RTCError(RTCErrorType::UNSUPPORTED_OPERATION, "media tracks are not supported yet");
}

RTCError PeerConnectionMedia::RemoveTrack(rtc::scoped_refptr<RtpSenderInterface> sender) {
  if (!sender) return RTCError(RTCErrorType::INVALID_PARAMETER, "the sender is null");
  return RTCError(RTCErrorType::INVALID_PARAMETER, "the sender does not belong to this peer connection");
}

std::vector<rtc::scoped_refptr<RtpSenderInterface>> PeerConnectionMedia::GetSenders() const { return {}; }

std::vector<rtc::scoped_refptr<RtpReceiverInterface>> PeerConnectionMedia::GetReceivers() const { return {}; }

std::vector<rtc::scoped_refptr<RtpTransceiverInterface>> PeerConnectionMedia::GetTransceivers() const { return {}; }

void PeerConnectionMedia::PrepareOffer(const PeerConnectionInterface::RTCOfferAnswerOptions& options) {
  if (options.offer_to_receive_audio > 0 && !hasTransceiverOfKind("audio")) addReceiveOnly(kAudioCaps);
  if (options.offer_to_receive_video > 0 && !hasTransceiverOfKind("video")) addReceiveOnly(kVideoCaps);
}

bool PeerConnectionMedia::NeedsNegotiation() const {
  GArray* transceivers = nullptr;
  g_signal_emit_by_name(m_webrtcbin, "get-transceivers", &transceivers);
  bool pending = false;
  for (guint i = 0; transceivers != nullptr && i < transceivers->len && !pending; ++i) {
    gchar* mid = nullptr;
    g_object_get(g_array_index(transceivers, GObject*, i), "mid", &mid, nullptr);
    pending = mid == nullptr;
    g_free(mid);
  }
  if (transceivers != nullptr) g_array_unref(transceivers);
  return pending;
}

bool PeerConnectionMedia::hasTransceiverOfKind(const char* media) const {
  GArray* transceivers = nullptr;
  g_signal_emit_by_name(m_webrtcbin, "get-transceivers", &transceivers);
  bool found = false;
  for (guint i = 0; transceivers != nullptr && i < transceivers->len && !found; ++i) {
    GObject* transceiver = g_array_index(transceivers, GObject*, i);
    GstCaps* caps = nullptr;
    g_object_get(transceiver, "codec-preferences", &caps, nullptr);
    if (caps != nullptr) {
      for (guint s = 0; s < gst_caps_get_size(caps) && !found; ++s) {
        const gchar* kind = gst_structure_get_string(gst_caps_get_structure(caps, s), "media");
        found = kind != nullptr && g_str_equal(kind, media);
      }
      gst_caps_unref(caps);
    }
  }
  if (transceivers != nullptr) g_array_unref(transceivers);
  return found;
}

void PeerConnectionMedia::addReceiveOnly(const char* capsText) {
  GstCaps* caps = gst_caps_from_string(capsText);
  GObject* transceiver = nullptr;
  g_signal_emit_by_name(m_webrtcbin, "add-transceiver", GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_RECVONLY, caps,
                        &transceiver);
  if (transceiver != nullptr) g_object_unref(transceiver);
  gst_caps_unref(caps);
}

void PeerConnectionMedia::OnPadAdded(GstPad* pad) {
  if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC) return;
  // Nobody consumes remote media yet; an unlinked pad would stop the stream
  // with not-linked.
  GstElement* sink = gst_element_factory_make("fakesink", nullptr);
  if (sink == nullptr) return;
  g_object_set(sink, "sync", FALSE, "async", FALSE, nullptr);
  gst_bin_add(GST_BIN(m_pipeline), sink);
  gst_element_sync_state_with_parent(sink);
  GstPad* sinkPad = gst_element_get_static_pad(sink, "sink");
  gst_pad_link(pad, sinkPad);
  gst_object_unref(sinkPad);
}

void PeerConnectionMedia::Close() {}

}  // namespace webrtc
