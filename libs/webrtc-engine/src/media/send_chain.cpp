#include "media/send_chain.h"

#include <gst/app/gstappsrc.h>
#include <gst/rtp/gstrtpbuffer.h>
#include <gst/video/video.h>

#include "media/rtp_codecs.h"
#include "media/send_frame_transform.h"

namespace webrtc_engine {

struct SendChain::Probe {
  std::mutex mutex;
  std::function<void()> onKeyFrameRequest;
  std::atomic<uint64_t> packets{0};
  std::atomic<uint64_t> payloadBytes{0};
  std::atomic<uint64_t> keyFrameRequests{0};
};

namespace {

void setIfPresent(GstElement* element, const char* property, int value) {
  GParamSpec* param = g_object_class_find_property(G_OBJECT_GET_CLASS(element), property);
  if (param == nullptr) return;
  if (G_IS_PARAM_SPEC_ENUM(param)) {
    g_object_set(element, property, value, nullptr);
  } else if (G_IS_PARAM_SPEC_UINT(param)) {
    g_object_set(element, property, static_cast<guint>(value), nullptr);
  } else if (G_IS_PARAM_SPEC_INT(param)) {
    g_object_set(element, property, value, nullptr);
  } else if (G_IS_PARAM_SPEC_BOOLEAN(param)) {
    g_object_set(element, property, value != 0, nullptr);
  }
}

GstPadProbeReturn onUpstreamEvent(GstPad*, GstPadProbeInfo* info, gpointer data) {
  auto* probe = static_cast<std::shared_ptr<SendChain::Probe>*>(data);
  GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
  if (event != nullptr && gst_video_event_is_force_key_unit(event)) {
    ++(*probe)->keyFrameRequests;
    std::function<void()> handler;
    {
      std::lock_guard lock((*probe)->mutex);
      handler = (*probe)->onKeyFrameRequest;
    }
    if (handler) handler();
  }
  return GST_PAD_PROBE_OK;
}

void countPacket(SendChain::Probe& probe, GstBuffer* buffer) {
  GstRTPBuffer rtp = GST_RTP_BUFFER_INIT;
  if (!gst_rtp_buffer_map(buffer, GST_MAP_READ, &rtp)) return;
  ++probe.packets;
  probe.payloadBytes += gst_rtp_buffer_get_payload_len(&rtp);
  gst_rtp_buffer_unmap(&rtp);
}

GstPadProbeReturn onRtp(GstPad*, GstPadProbeInfo* info, gpointer data) {
  auto& probe = **static_cast<std::shared_ptr<SendChain::Probe>*>(data);
  if ((info->type & GST_PAD_PROBE_TYPE_BUFFER) != 0) {
    countPacket(probe, GST_PAD_PROBE_INFO_BUFFER(info));
  } else if ((info->type & GST_PAD_PROBE_TYPE_BUFFER_LIST) != 0) {
    GstBufferList* list = GST_PAD_PROBE_INFO_BUFFER_LIST(info);
    for (guint i = 0; i < gst_buffer_list_length(list); ++i) countPacket(probe, gst_buffer_list_get(list, i));
  }
  return GST_PAD_PROBE_OK;
}

gpointer probeData(const std::shared_ptr<SendChain::Probe>& probe) {
  return new std::shared_ptr<SendChain::Probe>(probe);
}

void freeProbeData(gpointer data) { delete static_cast<std::shared_ptr<SendChain::Probe>*>(data); }

bool pushToAppsrc(GstElement* appsrc, const uint8_t* data, size_t size, bool keyFrame, int64_t durationUs,
                  int64_t ptsNs) {
  GstBuffer* buffer = gst_buffer_new_memdup(data, size);
  // Both set, or the appsrc stamps the DTS at push time.
  if (ptsNs >= 0) GST_BUFFER_PTS(buffer) = GST_BUFFER_DTS(buffer) = static_cast<GstClockTime>(ptsNs);
  if (!keyFrame) GST_BUFFER_FLAG_SET(buffer, GST_BUFFER_FLAG_DELTA_UNIT);
  if (durationUs > 0) GST_BUFFER_DURATION(buffer) = static_cast<GstClockTime>(durationUs) * GST_USECOND;
  return gst_app_src_push_buffer(GST_APP_SRC(appsrc), buffer) == GST_FLOW_OK;
}

// What the appsrc would stamp a buffer pushed now with (do-timestamp).
int64_t runningTime(GstElement* element) {
  GstClock* clock = gst_element_get_clock(element);
  if (clock == nullptr) return -1;
  const GstClockTime now = gst_clock_get_time(clock);
  gst_object_unref(clock);
  const GstClockTime base = gst_element_get_base_time(element);
  return GST_CLOCK_TIME_IS_VALID(now) && now >= base ? static_cast<int64_t>(now - base) : -1;
}

}  // namespace

std::unique_ptr<SendChain> SendChain::Create(GstElement* pipeline, GstElement* webrtcbin, const Options& options,
                                             std::string* error) {
  const char* payloaderName = RtpCodecs::Payloader(options.codec.name);
  if (payloaderName == nullptr) {
    *error = "no payloader for " + options.codec.name;
    return nullptr;
  }
  GstElement* appsrc = gst_element_factory_make("appsrc", nullptr);
  GstElement* payloader = gst_element_factory_make(payloaderName, nullptr);
  GstElement* filter = gst_element_factory_make("capsfilter", nullptr);
  if (appsrc == nullptr || payloader == nullptr || filter == nullptr) {
    for (GstElement* element : {appsrc, payloader, filter}) {
      if (element != nullptr) gst_object_unref(gst_object_ref_sink(element));
    }
    *error = std::string("GStreamer lacks appsrc, capsfilter or ") + payloaderName;
    return nullptr;
  }

  GstCaps* encoded = gst_caps_from_string(RtpCodecs::EncodedCapsText(options.codec, options.channels).c_str());
  // Live, stamped with the running time on push, never blocking the encoder:
  // with the queue full the newest frame is dropped.
  g_object_set(appsrc, "caps", encoded, "format", GST_FORMAT_TIME, "is-live", TRUE, "do-timestamp", TRUE, "block",
               FALSE, "max-bytes", static_cast<guint64>(2'000'000), nullptr);
  setIfPresent(appsrc, "leaky-type", 1);  // GST_APP_LEAKY_TYPE_UPSTREAM
  gst_caps_unref(encoded);

  g_object_set(payloader, "pt", static_cast<guint>(options.codec.payloadType), "ssrc", options.ssrc, nullptr);
  if (options.codec.kind == cricket::MEDIA_TYPE_VIDEO) {
    g_object_set(payloader, "mtu", static_cast<guint>(options.mtu), nullptr);
    setIfPresent(payloader, "picture-id-mode", 2);  // 15-bit picture ids, as Chromium sends
    setIfPresent(payloader, "config-interval", -1);  // SPS and PPS with every IDR
    setIfPresent(payloader, "aggregate-mode", 1);    // zero-latency STAP-A
  }
  GstCaps* rtpCaps = gst_caps_from_string(RtpCodecs::RtpCapsText(options.codec, options.ssrc).c_str());
  if (rtpCaps == nullptr) {
    for (GstElement* element : {appsrc, payloader, filter}) gst_object_unref(gst_object_ref_sink(element));
    *error = "unreadable RTP caps for " + options.codec.name;
    return nullptr;
  }
  g_object_set(filter, "caps", rtpCaps, nullptr);
  gst_caps_unref(rtpCaps);

  gst_bin_add_many(GST_BIN(pipeline), appsrc, payloader, filter, nullptr);
  auto removeAll = [&] {
    for (GstElement* element : {appsrc, payloader, filter}) {
      gst_element_set_state(element, GST_STATE_NULL);
      gst_bin_remove(GST_BIN(pipeline), element);
    }
  };
  if (!gst_element_link_many(appsrc, payloader, filter, nullptr)) {
    removeAll();
    *error = "could not link the payloader for " + options.codec.name;
    return nullptr;
  }
  GstPad* sinkPad =
      gst_element_request_pad_simple(webrtcbin, options.padName.empty() ? "sink_%u" : options.padName.c_str());
  if (sinkPad == nullptr) {
    removeAll();
    *error = "webrtcbin refused a send pad";
    return nullptr;
  }
  if (!options.streamId.empty() && g_object_class_find_property(G_OBJECT_GET_CLASS(sinkPad), "msid") != nullptr) {
    g_object_set(sinkPad, "msid", options.streamId.c_str(), nullptr);
  }
  GstPad* filterSrc = gst_element_get_static_pad(filter, "src");
  const GstPadLinkReturn linked = gst_pad_link(filterSrc, sinkPad);
  gst_object_unref(filterSrc);
  GObject* transceiver = nullptr;
  g_object_get(sinkPad, "transceiver", &transceiver, nullptr);
  if (linked != GST_PAD_LINK_OK || transceiver == nullptr) {
    if (transceiver != nullptr) g_object_unref(transceiver);
    gst_element_release_request_pad(webrtcbin, sinkPad);
    gst_object_unref(sinkPad);
    removeAll();
    *error = "could not link to webrtcbin's send pad";
    return nullptr;
  }
  gst_object_unref(sinkPad);

  std::unique_ptr<SendChain> chain(new SendChain());
  chain->m_codec = options.codec;
  chain->m_ssrc = options.ssrc;
  chain->m_appsrc = webrtc::gst::GObjectPtr<GstElement>::ref(appsrc);
  chain->m_transceiver = webrtc::gst::GObjectPtr<GObject>::adopt(transceiver);
  chain->m_probe = std::make_shared<Probe>();
  SendFrameTransform::Stream stream;
  stream.kind = options.codec.kind;
  stream.payloadType = static_cast<uint8_t>(options.codec.payloadType);
  stream.ssrc = options.ssrc;
  stream.mimeType = RtpCodecs::MimeType(options.codec);
  // The element is referenced by the delivery itself: a transformer may
  // return frames on its own thread while the chain is going away.
  std::shared_ptr<GstElement> element(GST_ELEMENT(gst_object_ref(appsrc)), &gst_object_unref);
  chain->m_transform = std::make_unique<SendFrameTransform>(
      stream,
      [appsrc = element](const uint8_t* data, size_t size, bool keyFrame, int64_t durationUs, int64_t ptsNs) {
        return pushToAppsrc(appsrc.get(), data, size, keyFrame, durationUs, ptsNs);
      },
      [appsrc = element] { return runningTime(appsrc.get()); });

  GstPad* appsrcPad = gst_element_get_static_pad(appsrc, "src");
  gst_pad_add_probe(appsrcPad, GST_PAD_PROBE_TYPE_EVENT_UPSTREAM, &onUpstreamEvent, probeData(chain->m_probe),
                    &freeProbeData);
  gst_object_unref(appsrcPad);
  GstPad* payloaderPad = gst_element_get_static_pad(payloader, "src");
  gst_pad_add_probe(payloaderPad, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST), &onRtp,
                    probeData(chain->m_probe), &freeProbeData);
  gst_object_unref(payloaderPad);

  for (GstElement* element : {filter, payloader, appsrc}) gst_element_sync_state_with_parent(element);
  // A live source joined a running pipeline: without a new latency the RTP
  // session cannot place its packets in running time.
  gst_bin_recalculate_latency(GST_BIN(pipeline));
  return chain;
}

SendChain::SendChain() = default;

SendChain::~SendChain() { detach(); }

void SendChain::setKeyFrameHandler(std::function<void()> handler) {
  std::lock_guard lock(m_probe->mutex);
  m_probe->onKeyFrameRequest = std::move(handler);
}

void SendChain::detach() {
  if (m_transform) m_transform->close();
  if (!m_probe) return;
  std::lock_guard lock(m_probe->mutex);
  m_probe->onKeyFrameRequest = nullptr;
}

void SendChain::setFrameTransformer(rtc::scoped_refptr<webrtc::FrameTransformerInterface> transformer) {
  m_transform->install(std::move(transformer));
}

bool SendChain::push(const uint8_t* data, size_t size, bool keyFrame, int64_t durationUs, uint32_t rtpTimestamp) {
  return m_transform->send(data, size, keyFrame, durationUs, rtpTimestamp);
}

void SendChain::releaseTransceiver() { m_transceiver.reset(); }

std::string SendChain::transceiverName() const {
  if (!m_transceiver) return std::string();
  gchar* name = gst_object_get_name(GST_OBJECT(m_transceiver.get()));
  std::string result = name != nullptr ? name : "";
  g_free(name);
  return result;
}

uint64_t SendChain::packetsSent() const { return m_probe->packets.load(); }
uint64_t SendChain::payloadBytesSent() const { return m_probe->payloadBytes.load(); }
uint64_t SendChain::keyFrameRequests() const { return m_probe->keyFrameRequests.load(); }

}  // namespace webrtc_engine
