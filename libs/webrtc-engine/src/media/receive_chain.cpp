#include "media/receive_chain.h"

#include <gst/app/gstappsink.h>
#include <gst/rtp/gstrtpbuffer.h>
#include <gst/video/video.h>

#include <chrono>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

#include "api/rtp_packet_info.h"
#include "media/receive_stream.h"
#include "media/rtp_codecs.h"

namespace webrtc_engine {

struct ReceiveChain::State {
  State() { g_weak_ref_init(&depayloader, nullptr); }
  ~State() { g_weak_ref_clear(&depayloader); }
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  RtpCodec codec;
  std::shared_ptr<ReceiveStream> stream;
  // Weak: the depayloader's own probe holds the state.
  GWeakRef depayloader;
  std::mutex mutex;
  // Packets seen by the probe, oldest first, with the buffer time the
  // depayloaded frame will carry.
  std::deque<std::pair<GstClockTime, webrtc::RtpPacketInfo>> packets;
};

namespace {

using StateRef = std::shared_ptr<ReceiveChain::State>;

constexpr size_t kMaxPendingPackets = 512;

int64_t nowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void notePacket(ReceiveChain::State& state, GstBuffer* buffer) {
  GstRTPBuffer rtp = GST_RTP_BUFFER_INIT;
  if (!gst_rtp_buffer_map(buffer, GST_MAP_READ, &rtp)) return;
  std::vector<uint32_t> csrcs;
  for (guint8 i = 0; i < gst_rtp_buffer_get_csrc_count(&rtp); ++i) csrcs.push_back(gst_rtp_buffer_get_csrc(&rtp, i));
  const uint32_t ssrc = gst_rtp_buffer_get_ssrc(&rtp);
  const size_t payload = gst_rtp_buffer_get_payload_len(&rtp);
  webrtc::RtpPacketInfo info(ssrc, std::move(csrcs), gst_rtp_buffer_get_timestamp(&rtp),
                             webrtc::Timestamp::Micros(nowUs()));
  gst_rtp_buffer_unmap(&rtp);
  {
    std::lock_guard lock(state.mutex);
    state.packets.emplace_back(GST_BUFFER_PTS(buffer), std::move(info));
    while (state.packets.size() > kMaxPendingPackets) state.packets.pop_front();
  }
  state.stream->onPacket(ssrc, payload);
}

GstPadProbeReturn onRtp(GstPad*, GstPadProbeInfo* info, gpointer data) {
  auto& state = **static_cast<StateRef*>(data);
  if ((info->type & GST_PAD_PROBE_TYPE_BUFFER) != 0) {
    notePacket(state, GST_PAD_PROBE_INFO_BUFFER(info));
  } else if ((info->type & GST_PAD_PROBE_TYPE_BUFFER_LIST) != 0) {
    GstBufferList* list = GST_PAD_PROBE_INFO_BUFFER_LIST(info);
    for (guint i = 0; i < gst_buffer_list_length(list); ++i) notePacket(state, gst_buffer_list_get(list, i));
  }
  return GST_PAD_PROBE_OK;
}

// The packets that made the frame stamped `pts`, taken off the list with
// everything older. Without a time, the packets of the oldest timestamp.
std::vector<webrtc::RtpPacketInfo> takePackets(ReceiveChain::State& state, GstClockTime pts) {
  std::vector<webrtc::RtpPacketInfo> taken;
  std::lock_guard lock(state.mutex);
  if (state.packets.empty()) return taken;
  const bool timed = GST_CLOCK_TIME_IS_VALID(pts);
  const uint32_t oldest = state.packets.front().second.rtp_timestamp();
  while (!state.packets.empty()) {
    auto& [time, info] = state.packets.front();
    const bool belongs = timed && GST_CLOCK_TIME_IS_VALID(time) ? time <= pts : info.rtp_timestamp() == oldest;
    if (!belongs) break;
    if (!timed || time == pts) {
      taken.push_back(std::move(info));
    } else {
      taken.clear();  // an older frame that never came out whole
    }
    state.packets.pop_front();
  }
  return taken;
}

bool isKeyFrame(const RtpCodec& codec, GstBuffer* buffer, const uint8_t* data, size_t size) {
  if (RtpCodecs::IsNamed(codec, "VP8")) return size > 0 && (data[0] & 0x01) == 0;
  if (RtpCodecs::IsNamed(codec, "H264")) {
    for (size_t i = 0; i + 3 < size; ++i) {
      if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1 && (data[i + 3] & 0x1F) == 5) return true;
    }
    return false;
  }
  return !GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_DELTA_UNIT);
}

GstFlowReturn onSample(GstAppSink* sink, gpointer data) {
  auto& state = **static_cast<StateRef*>(data);
  GstSample* sample = gst_app_sink_pull_sample(sink);
  if (sample == nullptr) return GST_FLOW_EOS;
  GstBuffer* buffer = gst_sample_get_buffer(sample);
  GstMapInfo map;
  if (buffer != nullptr && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
    std::vector<webrtc::RtpPacketInfo> packets = takePackets(state, GST_BUFFER_PTS(buffer));
    ReceiveStream::Frame frame;
    frame.data = map.data;
    frame.size = map.size;
    frame.keyFrame = isKeyFrame(state.codec, buffer, map.data, map.size);
    frame.rtpTimestamp = packets.empty() ? 0 : packets.back().rtp_timestamp();
    frame.packets = webrtc::RtpPacketInfos(std::move(packets));
    state.stream->onFrame(state.codec, frame);
    gst_buffer_unmap(buffer, &map);
  }
  gst_sample_unref(sample);
  return GST_FLOW_OK;
}

void freeState(gpointer data) { delete static_cast<StateRef*>(data); }

// The pad's caps without what belongs to one stream (SSRC, offsets, the
// sender's sprop- fields): fixed caps webrtcbin can build an m-section from
// when it asks downstream what its receive pad's codec is (it does so for
// every later offer).
GstCaps* codecCapsOf(GstPad* pad) {
  GstCaps* caps = gst_pad_get_current_caps(pad);
  if (caps == nullptr || gst_caps_is_empty(caps)) {
    if (caps != nullptr) gst_caps_unref(caps);
    return nullptr;
  }
  GstCaps* result = gst_caps_new_empty();
  GstStructure* structure = gst_structure_copy(gst_caps_get_structure(caps, 0));
  gst_caps_unref(caps);
  gst_structure_filter_and_map_in_place(
      structure,
      [](GQuark field, GValue*, gpointer) -> gboolean {
        const std::string name = g_quark_to_string(field);
        static const char* const kPerStream[] = {"ssrc", "timestamp-offset", "seqnum-offset", "clock-base",
                                                 "seqnum-base", "npt-start", "npt-stop", "play-speed", "play-scale"};
        for (const char* perStream : kPerStream) {
          if (name == perStream) return FALSE;
        }
        return name.rfind("sprop-", 0) != 0 && name.rfind("a-", 0) != 0 && name.rfind("extmap-", 0) != 0;
      },
      nullptr);
  gst_caps_append_structure(result, structure);
  return result;
}

}  // namespace

std::optional<RtpCodec> ReceiveChain::CodecOfPad(GstPad* pad) {
  GstCaps* caps = gst_pad_get_current_caps(pad);
  if (caps == nullptr) caps = gst_pad_query_caps(pad, nullptr);
  if (caps == nullptr) return std::nullopt;
  std::optional<RtpCodec> codec;
  if (!gst_caps_is_empty(caps) && gst_caps_get_size(caps) > 0) {
    const GstStructure* structure = gst_caps_get_structure(caps, 0);
    const gchar* media = gst_structure_get_string(structure, "media");
    const gchar* name = gst_structure_get_string(structure, "encoding-name");
    gint payload = -1;
    gint clockRate = 0;
    gst_structure_get_int(structure, "payload", &payload);
    gst_structure_get_int(structure, "clock-rate", &clockRate);
    if (media != nullptr && name != nullptr && payload >= 0) {
      RtpCodec found;
      found.kind = g_str_equal(media, "audio") ? cricket::MEDIA_TYPE_AUDIO : cricket::MEDIA_TYPE_VIDEO;
      found.name = name;
      found.payloadType = payload;
      found.clockRate = clockRate;
      codec = found;
    }
  }
  gst_caps_unref(caps);
  return codec;
}

std::unique_ptr<ReceiveChain> ReceiveChain::Create(GstElement* pipeline, GstPad* pad, const RtpCodec& codec,
                                                   std::shared_ptr<ReceiveStream> stream, std::string* error) {
  const char* depayloaderName = RtpCodecs::Depayloader(codec.name);
  if (depayloaderName == nullptr) {
    *error = "no depayloader for " + codec.name;
    return nullptr;
  }
  GstElement* rtpFilter = gst_element_factory_make("capsfilter", nullptr);
  GstElement* depayloader = gst_element_factory_make(depayloaderName, nullptr);
  GstElement* filter = gst_element_factory_make("capsfilter", nullptr);
  GstElement* appsink = gst_element_factory_make("appsink", nullptr);
  if (rtpFilter == nullptr || depayloader == nullptr || filter == nullptr || appsink == nullptr) {
    for (GstElement* element : {rtpFilter, depayloader, filter, appsink}) {
      if (element != nullptr) gst_object_unref(gst_object_ref_sink(element));
    }
    *error = std::string("GStreamer lacks appsink, capsfilter or ") + depayloaderName;
    return nullptr;
  }
  if (g_object_class_find_property(G_OBJECT_GET_CLASS(depayloader), "request-keyframe") != nullptr) {
    // Ask for a key frame when packets go missing.
    g_object_set(depayloader, "request-keyframe", TRUE, nullptr);
  }
  if (GstCaps* rtpCaps = codecCapsOf(pad)) {
    g_object_set(rtpFilter, "caps", rtpCaps, nullptr);
    gst_caps_unref(rtpCaps);
  }
  if (RtpCodecs::IsNamed(codec, "H264")) {
    // Our decoder takes whole access units in Annex B form.
    GstCaps* caps = gst_caps_from_string("video/x-h264,stream-format=byte-stream,alignment=au");
    g_object_set(filter, "caps", caps, nullptr);
    gst_caps_unref(caps);
  }
  g_object_set(appsink, "sync", FALSE, "async", FALSE, "emit-signals", FALSE, "max-buffers", 64u, "drop", TRUE,
               nullptr);

  auto state = std::make_shared<State>();
  state->codec = codec;
  state->stream = std::move(stream);
  g_weak_ref_set(&state->depayloader, depayloader);

  gst_bin_add_many(GST_BIN(pipeline), rtpFilter, depayloader, filter, appsink, nullptr);
  GstPad* filterSink = gst_element_get_static_pad(rtpFilter, "sink");
  const bool linked = gst_element_link_many(rtpFilter, depayloader, filter, appsink, nullptr) &&
                      gst_pad_link(pad, filterSink) == GST_PAD_LINK_OK;
  gst_object_unref(filterSink);
  GstPad* depayloaderSink = gst_element_get_static_pad(depayloader, "sink");
  if (!linked) {
    gst_object_unref(depayloaderSink);
    for (GstElement* element : {rtpFilter, depayloader, filter, appsink}) {
      gst_element_set_state(element, GST_STATE_NULL);
      gst_bin_remove(GST_BIN(pipeline), element);
    }
    *error = std::string("could not link ") + depayloaderName;
    return nullptr;
  }
  gst_pad_add_probe(depayloaderSink, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
                    &onRtp, new StateRef(state), &freeState);
  gst_object_unref(depayloaderSink);

  GstAppSinkCallbacks callbacks = {};
  callbacks.new_sample = &onSample;
  gst_app_sink_set_callbacks(GST_APP_SINK(appsink), &callbacks, new StateRef(state), &freeState);

  // A weak hold on the state: the stream outlives chains, not the reverse.
  std::weak_ptr<State> weak = state;
  state->stream->setKeyFrameRequester([weak] {
    const StateRef locked = weak.lock();
    if (!locked) return;
    auto* element = static_cast<GstElement*>(g_weak_ref_get(&locked->depayloader));
    if (element == nullptr) return;
    // Travels up to webrtcbin's RTP session, which sends PLI (or FIR).
    gst_element_send_event(element, gst_video_event_new_upstream_force_key_unit(GST_CLOCK_TIME_NONE, TRUE, 0));
    gst_object_unref(element);
  });

  for (GstElement* element : {appsink, filter, depayloader, rtpFilter}) gst_element_sync_state_with_parent(element);

  std::unique_ptr<ReceiveChain> chain(new ReceiveChain());
  chain->m_state = std::move(state);
  return chain;
}

ReceiveChain::~ReceiveChain() = default;

}  // namespace webrtc_engine
