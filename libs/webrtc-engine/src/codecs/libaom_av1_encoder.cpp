#include "codecs/libaom_av1_encoder.h"

#include <algorithm>
#include <cmath>

#include <aom/aomcx.h>

#include "modules/video_coding/codecs/av1/libaom_av1_encoder.h"
#include "rtc_base/logging.h"

namespace webrtc::codecs_detail {

namespace {

constexpr int kRtpClockHz = 90'000;

// libaom's real-time speeds run 7 (slow, better) to 10; small frames can
// afford the slower ones.
int speedFor(int width, int height) {
  const int pixels = width * height;
  if (pixels <= 320 * 240) return 7;
  if (pixels <= 640 * 480) return 8;
  return 9;
}

int threadsFor(int width, int height, int cores) {
  const int pixels = width * height;
  const int wanted = pixels >= 1280 * 720 ? 4 : pixels >= 640 * 360 ? 2 : 1;
  return std::max(1, std::min(wanted, cores));
}

}  // namespace

LibaomAv1Encoder::~LibaomAv1Encoder() { closeCodec(); }

void LibaomAv1Encoder::closeCodec() {
  if (m_initialized) aom_codec_destroy(&m_context);
  m_initialized = false;
}

int LibaomAv1Encoder::openCodec(const VideoCodec& codec, const Settings& settings) {
  closeCodec();
  if (const auto mode = codec.GetScalabilityMode(); mode && *mode != ScalabilityMode::kL1T1) {
    RTC_LOG(LS_WARNING) << "libaom: scalability mode " << ScalabilityModeToString(*mode) << " asked for, encoding L1T1";
  }
  if (aom_codec_enc_config_default(aom_codec_av1_cx(), &m_config, AOM_USAGE_REALTIME) != AOM_CODEC_OK) {
    return WEBRTC_VIDEO_CODEC_ERROR;
  }
  const bool screen = codec.mode == VideoCodecMode::kScreensharing;
  const int threads = threadsFor(codec.width, codec.height, settings.number_of_cores);
  m_config.g_w = codec.width;
  m_config.g_h = codec.height;
  m_config.g_threads = static_cast<unsigned>(threads);
  m_config.g_timebase.num = 1;
  m_config.g_timebase.den = kRtpClockHz;
  m_config.g_lag_in_frames = 0;
  m_config.g_error_resilient = 0;
  m_config.g_profile = 0;
  m_config.rc_end_usage = AOM_CBR;
  m_config.rc_target_bitrate = std::max(codec.startBitrate, 1u);
  m_config.rc_min_quantizer = 10;
  m_config.rc_max_quantizer = codec.qpMax > 0 ? std::min(codec.qpMax, 63u) : 56;
  m_config.rc_undershoot_pct = 50;
  m_config.rc_overshoot_pct = 50;
  m_config.rc_buf_initial_sz = 600;
  m_config.rc_buf_optimal_sz = 600;
  m_config.rc_buf_sz = 1000;
  m_config.rc_dropframe_thresh = codec.GetFrameDropEnabled() ? 30 : 0;
  m_config.kf_mode = AOM_KF_DISABLED;  // we ask for key frames ourselves

  if (aom_codec_enc_init(&m_context, aom_codec_av1_cx(), &m_config, 0) != AOM_CODEC_OK) {
    RTC_LOG(LS_ERROR) << "libaom: encoder init failed: " << aom_codec_error(&m_context);
    return WEBRTC_VIDEO_CODEC_ERROR;
  }
  m_initialized = true;

  aom_codec_control(&m_context, AOME_SET_CPUUSED, speedFor(codec.width, codec.height));
  aom_codec_control(&m_context, AV1E_SET_ENABLE_CDEF, 1);
  aom_codec_control(&m_context, AV1E_SET_ENABLE_TPL_MODEL, 0);
  aom_codec_control(&m_context, AV1E_SET_DELTAQ_MODE, 0);
  aom_codec_control(&m_context, AV1E_SET_ENABLE_ORDER_HINT, 0);
  aom_codec_control(&m_context, AV1E_SET_AQ_MODE, 3);
  aom_codec_control(&m_context, AOME_SET_MAX_INTRA_BITRATE_PCT, 300);
  aom_codec_control(&m_context, AV1E_SET_COEFF_COST_UPD_FREQ, 3);
  aom_codec_control(&m_context, AV1E_SET_MODE_COST_UPD_FREQ, 3);
  aom_codec_control(&m_context, AV1E_SET_MV_COST_UPD_FREQ, 3);
  aom_codec_control(&m_context, AV1E_SET_ROW_MT, 1);
  aom_codec_control(&m_context, AV1E_SET_TILE_COLUMNS, threads > 1 ? 1 : 0);
  aom_codec_control(&m_context, AV1E_SET_ENABLE_GLOBAL_MOTION, 0);
  aom_codec_control(&m_context, AV1E_SET_ENABLE_WARPED_MOTION, 0);
  aom_codec_control(&m_context, AV1E_SET_ENABLE_OBMC, 0);
  aom_codec_control(&m_context, AV1E_SET_ENABLE_REF_FRAME_MVS, 0);
  aom_codec_control(&m_context, AV1E_SET_NOISE_SENSITIVITY, 0);
  if (screen) {
    aom_codec_control(&m_context, AV1E_SET_TUNE_CONTENT, static_cast<int>(AOM_CONTENT_SCREEN));
    aom_codec_control(&m_context, AV1E_SET_ENABLE_PALETTE, 1);
  } else {
    aom_codec_control(&m_context, AV1E_SET_ENABLE_PALETTE, 0);
  }
  m_pts = 0;
  return WEBRTC_VIDEO_CODEC_OK;
}

void LibaomAv1Encoder::applyRates(uint32_t bitrateBps, double /*framerateFps*/) {
  if (!m_initialized) return;
  m_config.rc_target_bitrate = std::max<uint32_t>(1, (bitrateBps + 500) / 1000);
  if (aom_codec_enc_config_set(&m_context, &m_config) != AOM_CODEC_OK) {
    RTC_LOG(LS_WARNING) << "libaom: new rate " << m_config.rc_target_bitrate << " kbps refused";
  }
}

int LibaomAv1Encoder::encode(const I420BufferInterface& frame, uint32_t /*rtpTimestamp*/, bool forceKeyFrame,
                             std::vector<Output>& outputs) {
  if (!m_initialized) return WEBRTC_VIDEO_CODEC_UNINITIALIZED;
  aom_img_wrap(&m_image, AOM_IMG_FMT_I420, static_cast<unsigned>(frame.width()),
               static_cast<unsigned>(frame.height()), 1, const_cast<uint8_t*>(frame.DataY()));
  m_image.planes[AOM_PLANE_Y] = const_cast<uint8_t*>(frame.DataY());
  m_image.planes[AOM_PLANE_U] = const_cast<uint8_t*>(frame.DataU());
  m_image.planes[AOM_PLANE_V] = const_cast<uint8_t*>(frame.DataV());
  m_image.stride[AOM_PLANE_Y] = frame.StrideY();
  m_image.stride[AOM_PLANE_U] = frame.StrideU();
  m_image.stride[AOM_PLANE_V] = frame.StrideV();

  const auto duration = static_cast<unsigned long>(std::lround(kRtpClockHz / std::max(1.0, framerateFps())));
  const aom_enc_frame_flags_t flags = forceKeyFrame ? AOM_EFLAG_FORCE_KF : 0;
  if (aom_codec_encode(&m_context, &m_image, m_pts, duration, flags) != AOM_CODEC_OK) {
    RTC_LOG(LS_WARNING) << "libaom: encode failed: " << aom_codec_error(&m_context);
    return WEBRTC_VIDEO_CODEC_ERROR;
  }
  m_pts += static_cast<int64_t>(duration);

  Output output;
  aom_codec_iter_t iter = nullptr;
  while (const aom_codec_cx_pkt_t* packet = aom_codec_get_cx_data(&m_context, &iter)) {
    if (packet->kind != AOM_CODEC_CX_FRAME_PKT) continue;
    const auto* bytes = static_cast<const uint8_t*>(packet->data.frame.buf);
    output.bytes.insert(output.bytes.end(), bytes, bytes + packet->data.frame.sz);
    output.key = output.key || (packet->data.frame.flags & AOM_FRAME_IS_KEY) != 0;
  }
  if (output.bytes.empty()) return WEBRTC_VIDEO_CODEC_OK;
  int qp = -1;
  if (aom_codec_control(&m_context, AOME_GET_LAST_QUANTIZER, &qp) == AOM_CODEC_OK) output.qp = qp;
  outputs.push_back(std::move(output));
  return WEBRTC_VIDEO_CODEC_OK;
}

}  // namespace webrtc::codecs_detail

namespace webrtc {

std::unique_ptr<VideoEncoder> CreateLibaomAv1Encoder() { return std::make_unique<codecs_detail::LibaomAv1Encoder>(); }

bool LibaomAv1EncoderSupportsScalabilityMode(ScalabilityMode mode) { return mode == ScalabilityMode::kL1T1; }

}  // namespace webrtc
