#include "codecs/libvpx_video_encoder.h"

#include <algorithm>
#include <cmath>

#include <vpx/vp8cx.h>

#include "modules/video_coding/codecs/vp8/include/vp8.h"
#include "modules/video_coding/codecs/vp9/include/vp9.h"
#include "rtc_base/logging.h"

namespace webrtc::codecs_detail {

namespace {

constexpr int kRtpClockHz = 90'000;

// Share of the target (cumulative, in percent) up to each temporal layer.
constexpr unsigned kLayerShare2[] = {60, 100};
constexpr unsigned kLayerShare3[] = {40, 60, 100};

int threadsFor(int width, int height, int cores) {
  const int pixels = width * height;
  int threads = 1;
  if (pixels >= 1280 * 720) {
    threads = 4;
  } else if (pixels >= 640 * 360) {
    threads = 2;
  }
  return std::max(1, std::min(threads, cores));
}

}  // namespace

LibvpxVideoEncoder::LibvpxVideoEncoder(VideoCodecType type) : SoftwareVideoEncoder(type), m_type(type) {}

LibvpxVideoEncoder::~LibvpxVideoEncoder() { closeCodec(); }

void LibvpxVideoEncoder::closeCodec() {
  if (m_initialized) vpx_codec_destroy(&m_context);
  m_initialized = false;
}

int LibvpxVideoEncoder::openCodec(const VideoCodec& codec, const Settings& settings) {
  closeCodec();
  vpx_codec_iface_t* iface = isVp9() ? vpx_codec_vp9_cx() : vpx_codec_vp8_cx();
  if (vpx_codec_enc_config_default(iface, &m_config, 0) != VPX_CODEC_OK) return WEBRTC_VIDEO_CODEC_ERROR;

  int layers = isVp9() ? codec.VP9().numberOfTemporalLayers : codec.VP8().numberOfTemporalLayers;
  if (const auto mode = codec.GetScalabilityMode()) {
    layers = *mode == ScalabilityMode::kL1T3 ? 3 : *mode == ScalabilityMode::kL1T2 ? 2 : 1;
  }
  m_temporalLayers = std::clamp(layers, 1, 3);
  if (isVp9() && codec.VP9().numberOfSpatialLayers > 1) {
    RTC_LOG(LS_WARNING) << "libvpx: " << static_cast<int>(codec.VP9().numberOfSpatialLayers)
                        << " VP9 spatial layers asked for, encoding one";
  }

  const bool screen = codec.mode == VideoCodecMode::kScreensharing;
  m_config.g_w = codec.width;
  m_config.g_h = codec.height;
  m_config.g_timebase.num = 1;
  m_config.g_timebase.den = kRtpClockHz;
  m_config.g_threads = static_cast<unsigned>(threadsFor(codec.width, codec.height, settings.number_of_cores));
  m_config.g_lag_in_frames = 0;
  m_config.g_profile = 0;
  m_config.g_error_resilient = m_temporalLayers > 1 ? VPX_ERROR_RESILIENT_DEFAULT : 0;
  m_config.rc_end_usage = VPX_CBR;
  m_config.rc_resize_allowed = 0;
  m_config.rc_min_quantizer = screen ? 12 : 2;
  m_config.rc_max_quantizer = codec.qpMax > 0 ? std::min(codec.qpMax, 63u) : 56;
  m_config.rc_undershoot_pct = isVp9() ? 50 : 100;
  m_config.rc_overshoot_pct = isVp9() ? 50 : 15;
  m_config.rc_buf_initial_sz = 500;
  m_config.rc_buf_optimal_sz = 600;
  m_config.rc_buf_sz = 1000;
  m_config.rc_dropframe_thresh = codec.GetFrameDropEnabled() ? 30 : 0;
  const int keyInterval = isVp9() ? codec.VP9().keyFrameInterval : codec.VP8().keyFrameInterval;
  if (keyInterval > 0) {
    m_config.kf_mode = VPX_KF_AUTO;
    m_config.kf_min_dist = 0;
    m_config.kf_max_dist = static_cast<unsigned>(keyInterval);
  } else {
    m_config.kf_mode = VPX_KF_DISABLED;
  }

  if (m_temporalLayers > 1) {
    m_config.ts_number_layers = static_cast<unsigned>(m_temporalLayers);
    m_config.ts_periodicity = m_temporalLayers == 2 ? 2 : 4;
    for (int layer = 0; layer < m_temporalLayers; ++layer) {
      m_config.ts_rate_decimator[layer] = 1u << (m_temporalLayers - 1 - layer);
    }
    // Frame i of the period is in layer: L1T2 0 1, L1T3 0 2 1 2.
    static constexpr unsigned kIds3[] = {0, 2, 1, 2};
    for (unsigned i = 0; i < m_config.ts_periodicity; ++i) {
      m_config.ts_layer_id[i] = m_temporalLayers == 2 ? i % 2 : kIds3[i];
    }
    if (isVp9()) {
      m_config.ss_number_layers = 1;
      m_config.temporal_layering_mode =
          m_temporalLayers == 2 ? VP9E_TEMPORAL_LAYERING_MODE_0101 : VP9E_TEMPORAL_LAYERING_MODE_0212;
    }
  }
  const uint32_t startKbps = std::max(codec.startBitrate, 1u);
  m_config.rc_target_bitrate = startKbps;
  setLayerRates(startKbps);

  if (vpx_codec_enc_init(&m_context, iface, &m_config, 0) != VPX_CODEC_OK) {
    RTC_LOG(LS_ERROR) << "libvpx: encoder init failed: "
                      << (vpx_codec_error_detail(&m_context) ? vpx_codec_error_detail(&m_context) : "");
    return WEBRTC_VIDEO_CODEC_ERROR;
  }
  m_initialized = true;

  // Key frames may use up to this share of a normal frame's budget: half the
  // optimal buffer, spread over the frame rate.
  const unsigned maxIntraPct =
      static_cast<unsigned>(std::max(300.0, m_config.rc_buf_optimal_sz * 0.5 * codec.maxFramerate / 10.0));
  vpx_codec_control(&m_context, VP8E_SET_MAX_INTRA_BITRATE_PCT, maxIntraPct);
  vpx_codec_control(&m_context, VP8E_SET_STATIC_THRESHOLD, 1u);
  if (isVp9()) {
    const VideoCodecVP9& vp9 = codec.VP9();
    vpx_codec_control(&m_context, VP8E_SET_CPUUSED, codec.width * codec.height <= 352 * 288 ? 7 : 8);
    vpx_codec_control(&m_context, VP9E_SET_AQ_MODE, vp9.adaptiveQpMode ? 3u : 0u);
    vpx_codec_control(&m_context, VP9E_SET_ROW_MT, 1u);
    vpx_codec_control(&m_context, VP9E_SET_TILE_COLUMNS, static_cast<int>(std::log2(m_config.g_threads)));
    vpx_codec_control(&m_context, VP9E_SET_NOISE_SENSITIVITY, vp9.denoisingOn && !screen ? 1u : 0u);
    vpx_codec_control(&m_context, VP9E_SET_FRAME_PARALLEL_DECODING, 0u);
    if (screen) vpx_codec_control(&m_context, VP9E_SET_TUNE_CONTENT, static_cast<int>(VP9E_CONTENT_SCREEN));
    if (m_temporalLayers > 1) {
      vpx_svc_extra_cfg_t svc{};
      for (int layer = 0; layer < m_temporalLayers; ++layer) {
        svc.max_quantizers[layer] = static_cast<int>(m_config.rc_max_quantizer);
        svc.min_quantizers[layer] = static_cast<int>(m_config.rc_min_quantizer);
      }
      svc.scaling_factor_num[0] = 1;
      svc.scaling_factor_den[0] = 1;
      vpx_codec_control(&m_context, VP9E_SET_SVC, 1);
      vpx_codec_control(&m_context, VP9E_SET_SVC_PARAMETERS, &svc);
    }
  } else {
    const VideoCodecVP8& vp8 = codec.VP8();
    vpx_codec_control(&m_context, VP8E_SET_CPUUSED, screen ? -10 : -6);
    vpx_codec_control(&m_context, VP8E_SET_NOISE_SENSITIVITY, vp8.denoisingOn && !screen ? 1u : 0u);
    vpx_codec_control(&m_context, VP8E_SET_TOKEN_PARTITIONS, static_cast<int>(VP8_ONE_TOKENPARTITION));
    if (screen) vpx_codec_control(&m_context, VP8E_SET_SCREEN_CONTENT_MODE, 1u);
  }
  m_patternIndex = 0;
  m_pts = 0;
  return WEBRTC_VIDEO_CODEC_OK;
}

void LibvpxVideoEncoder::setLayerRates(uint32_t bitrateKbps) {
  if (m_temporalLayers <= 1) return;
  const unsigned* share = m_temporalLayers == 2 ? kLayerShare2 : kLayerShare3;
  for (int layer = 0; layer < m_temporalLayers; ++layer) {
    const unsigned kbps = std::max(1u, bitrateKbps * share[layer] / 100);
    m_config.ts_target_bitrate[layer] = kbps;
    m_config.layer_target_bitrate[layer] = kbps;
  }
}

void LibvpxVideoEncoder::applyRates(uint32_t bitrateBps, double framerateFps) {
  if (!m_initialized) return;
  const uint32_t kbps = std::max<uint32_t>(1, (bitrateBps + 500) / 1000);
  m_config.rc_target_bitrate = kbps;
  setLayerRates(kbps);
  (void)framerateFps;  // libvpx derives the rate from the timestamps we give it
  if (vpx_codec_enc_config_set(&m_context, &m_config) != VPX_CODEC_OK) {
    RTC_LOG(LS_WARNING) << "libvpx: new rate " << kbps << " kbps refused";
  }
}

vpx_enc_frame_flags_t LibvpxVideoEncoder::vp8LayerFlags(int index, int& layer, bool& sync, bool& nonReference) const {
  // LAST holds the newest base-layer frame, GOLDEN the newest layer-1 frame
  // (with three layers); upper layers never update LAST, so dropping them
  // never breaks the base.
  constexpr vpx_enc_frame_flags_t kNoUpdates = VP8_EFLAG_NO_UPD_LAST | VP8_EFLAG_NO_UPD_GF | VP8_EFLAG_NO_UPD_ARF;
  if (m_temporalLayers == 2) {
    layer = index % 2;
    sync = layer == 1;
    nonReference = layer == 1;
    return layer == 0 ? VP8_EFLAG_NO_REF_GF | VP8_EFLAG_NO_REF_ARF | VP8_EFLAG_NO_UPD_GF | VP8_EFLAG_NO_UPD_ARF
                      : VP8_EFLAG_NO_REF_GF | VP8_EFLAG_NO_REF_ARF | kNoUpdates;
  }
  switch (index % 4) {
    case 0:
      layer = 0;
      sync = false;
      nonReference = false;
      return VP8_EFLAG_NO_REF_GF | VP8_EFLAG_NO_REF_ARF | VP8_EFLAG_NO_UPD_GF | VP8_EFLAG_NO_UPD_ARF;
    case 2:
      layer = 1;
      sync = true;
      nonReference = false;
      return VP8_EFLAG_NO_REF_GF | VP8_EFLAG_NO_REF_ARF | VP8_EFLAG_NO_UPD_LAST | VP8_EFLAG_NO_UPD_ARF;
    case 1:
      // The first layer-2 frame of a period may only see the base.
      layer = 2;
      sync = true;
      nonReference = true;
      return VP8_EFLAG_NO_REF_GF | VP8_EFLAG_NO_REF_ARF | kNoUpdates;
    default:
      layer = 2;
      sync = false;
      nonReference = true;
      return VP8_EFLAG_NO_REF_ARF | kNoUpdates;
  }
}

int LibvpxVideoEncoder::encode(const I420BufferInterface& frame, uint32_t /*rtpTimestamp*/, bool forceKeyFrame,
                               std::vector<Output>& outputs) {
  if (!m_initialized) return WEBRTC_VIDEO_CODEC_UNINITIALIZED;
  vpx_img_wrap(&m_image, VPX_IMG_FMT_I420, static_cast<unsigned>(frame.width()), static_cast<unsigned>(frame.height()),
               1, const_cast<uint8_t*>(frame.DataY()));
  m_image.planes[VPX_PLANE_Y] = const_cast<uint8_t*>(frame.DataY());
  m_image.planes[VPX_PLANE_U] = const_cast<uint8_t*>(frame.DataU());
  m_image.planes[VPX_PLANE_V] = const_cast<uint8_t*>(frame.DataV());
  m_image.stride[VPX_PLANE_Y] = frame.StrideY();
  m_image.stride[VPX_PLANE_U] = frame.StrideU();
  m_image.stride[VPX_PLANE_V] = frame.StrideV();

  if (forceKeyFrame) m_patternIndex = 0;
  vpx_enc_frame_flags_t flags = forceKeyFrame ? VPX_EFLAG_FORCE_KF : 0;
  int layer = 0;
  bool sync = false;
  bool nonReference = false;
  if (m_temporalLayers > 1 && !isVp9()) {
    flags |= vp8LayerFlags(static_cast<int>(m_patternIndex % 4), layer, sync, nonReference);
    vpx_codec_control(&m_context, VP8E_SET_TEMPORAL_LAYER_ID, layer);
  }

  const unsigned long duration =
      static_cast<unsigned long>(std::lround(kRtpClockHz / std::max(1.0, framerateFps())));
  if (vpx_codec_encode(&m_context, &m_image, m_pts, duration, flags, VPX_DL_REALTIME) != VPX_CODEC_OK) {
    RTC_LOG(LS_WARNING) << "libvpx: encode failed: " << vpx_codec_error(&m_context);
    return WEBRTC_VIDEO_CODEC_ERROR;
  }
  m_pts += static_cast<int64_t>(duration);

  Output output;
  vpx_codec_iter_t iter = nullptr;
  while (const vpx_codec_cx_pkt_t* packet = vpx_codec_get_cx_data(&m_context, &iter)) {
    if (packet->kind != VPX_CODEC_CX_FRAME_PKT) continue;
    const auto* bytes = static_cast<const uint8_t*>(packet->data.frame.buf);
    output.bytes.insert(output.bytes.end(), bytes, bytes + packet->data.frame.sz);
    output.key = output.key || (packet->data.frame.flags & VPX_FRAME_IS_KEY) != 0;
  }
  if (output.bytes.empty()) return WEBRTC_VIDEO_CODEC_OK;  // dropped by rate control

  int qp = -1;
  if (vpx_codec_control(&m_context, VP8E_GET_LAST_QUANTIZER, &qp) == VPX_CODEC_OK) output.qp = qp;
  if (m_temporalLayers > 1) {
    if (isVp9()) {
      vpx_svc_layer_id_t layerId{};
      vpx_codec_control(&m_context, VP9E_GET_SVC_LAYER_ID, &layerId);
      layer = layerId.temporal_layer_id;
      // In 0101/0212 every upper-layer frame only references lower layers.
      sync = layer > 0;
      nonReference = layer == m_temporalLayers - 1;
    }
    output.temporalIndex = output.key ? 0 : layer;
    output.layerSync = !output.key && sync;
    output.nonReference = !output.key && nonReference;
  }
  if (output.key) m_patternIndex = 0;
  ++m_patternIndex;
  outputs.push_back(std::move(output));
  return WEBRTC_VIDEO_CODEC_OK;
}

}  // namespace webrtc::codecs_detail

namespace webrtc {

std::vector<SdpVideoFormat> VP8Encoder::SupportedFormats() {
  return {SdpVideoFormat("VP8", {}, {ScalabilityMode::kL1T1, ScalabilityMode::kL1T2, ScalabilityMode::kL1T3})};
}

bool VP8Encoder::SupportsScalabilityMode(ScalabilityMode mode) {
  return mode == ScalabilityMode::kL1T1 || mode == ScalabilityMode::kL1T2 || mode == ScalabilityMode::kL1T3;
}

std::unique_ptr<VideoEncoder> VP8Encoder::Create() {
  return std::make_unique<codecs_detail::LibvpxVideoEncoder>(kVideoCodecVP8);
}

std::vector<SdpVideoFormat> VP9Encoder::SupportedFormats() {
  return {SdpVideoFormat("VP9", {{"profile-id", "0"}},
                         {ScalabilityMode::kL1T1, ScalabilityMode::kL1T2, ScalabilityMode::kL1T3})};
}

bool VP9Encoder::SupportsScalabilityMode(ScalabilityMode mode) { return VP8Encoder::SupportsScalabilityMode(mode); }

std::unique_ptr<VideoEncoder> VP9Encoder::Create() {
  return std::make_unique<codecs_detail::LibvpxVideoEncoder>(kVideoCodecVP9);
}

}  // namespace webrtc
