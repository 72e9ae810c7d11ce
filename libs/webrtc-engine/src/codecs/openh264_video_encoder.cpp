#include "codecs/openh264_video_encoder.h"

#include <algorithm>
#include <cmath>

#include <wels/codec_api.h>
#include <wels/codec_app_def.h>
#include <wels/codec_def.h>

#include "modules/video_coding/codecs/h264/include/h264.h"
#include "rtc_base/logging.h"

namespace webrtc::codecs_detail {

OpenH264VideoEncoder::~OpenH264VideoEncoder() { closeCodec(); }

void OpenH264VideoEncoder::closeCodec() {
  if (!m_encoder) return;
  m_encoder->Uninitialize();
  WelsDestroySVCEncoder(m_encoder);
  m_encoder = nullptr;
}

int OpenH264VideoEncoder::openCodec(const VideoCodec& codec, const Settings& settings) {
  closeCodec();
  if (WelsCreateSVCEncoder(&m_encoder) != 0 || !m_encoder) {
    m_encoder = nullptr;
    return WEBRTC_VIDEO_CODEC_ERROR;
  }
  int traceLevel = WELS_LOG_QUIET;
  m_encoder->SetOption(ENCODER_OPTION_TRACE_LEVEL, &traceLevel);

  int layers = codec.H264().numberOfTemporalLayers;
  if (const auto mode = codec.GetScalabilityMode()) {
    layers = *mode == ScalabilityMode::kL1T3 ? 3 : *mode == ScalabilityMode::kL1T2 ? 2 : 1;
  }
  m_temporalLayers = std::clamp(layers, 1, 3);

  SEncParamExt params;
  m_encoder->GetDefaultParams(&params);
  const bool screen = codec.mode == VideoCodecMode::kScreensharing;
  const int startBps = static_cast<int>(std::max(codec.startBitrate, 1u) * 1000);
  const int maxBps = codec.maxBitrate > 0 ? static_cast<int>(codec.maxBitrate * 1000) : UNSPECIFIED_BIT_RATE;
  params.iUsageType = screen ? SCREEN_CONTENT_REAL_TIME : CAMERA_VIDEO_REAL_TIME;
  // H.264 4:2:0 cannot code an odd size; the last row or column is dropped.
  const int width = codec.width & ~1;
  const int height = codec.height & ~1;
  params.iPicWidth = width;
  params.iPicHeight = height;
  params.iTargetBitrate = startBps;
  params.iMaxBitrate = maxBps;
  params.iRCMode = RC_BITRATE_MODE;
  params.fMaxFrameRate = static_cast<float>(codec.maxFramerate);
  params.bEnableFrameSkip = codec.GetFrameDropEnabled();
  // OpenH264 wants the intra period a multiple of the temporal layer
  // cycle (at most 4 frames here).
  params.uiIntraPeriod = static_cast<unsigned>(std::max(codec.H264().keyFrameInterval, 0)) / 4u * 4u;
  params.uiMaxNalSize = 0;
  params.iMultipleThreadIdc = 1;
  params.iTemporalLayerNum = m_temporalLayers;
  params.iSpatialLayerNum = 1;
  params.eSpsPpsIdStrategy = CONSTANT_ID;
  params.bPrefixNalAddingCtrl = false;
  params.bEnableDenoise = false;
  params.bEnableBackgroundDetection = true;
  params.bEnableAdaptiveQuant = true;
  params.bEnableLongTermReference = false;
  params.iEntropyCodingModeFlag = 0;  // CAVLC: baseline has no CABAC
  params.iMaxQp = codec.qpMax > 0 ? static_cast<int>(std::min(codec.qpMax, 51u)) : 51;
  params.iMinQp = 0;
  SSpatialLayerConfig& layer = params.sSpatialLayers[0];
  layer.iVideoWidth = width;
  layer.iVideoHeight = height;
  layer.fFrameRate = params.fMaxFrameRate;
  layer.iSpatialBitrate = startBps;
  layer.iMaxSpatialBitrate = maxBps;
  layer.uiProfileIdc = PRO_BASELINE;
  if (m_packetizationMode == H264PacketizationMode::SingleNalUnit) {
    // Every NAL unit must fit one RTP packet.
    layer.sSliceArgument.uiSliceMode = SM_SIZELIMITED_SLICE;
    layer.sSliceArgument.uiSliceSizeConstraint = static_cast<unsigned>(std::max<std::size_t>(settings.max_payload_size, 100));
    params.uiMaxNalSize = layer.sSliceArgument.uiSliceSizeConstraint;
  } else {
    layer.sSliceArgument.uiSliceMode = SM_FIXEDSLCNUM_SLICE;
    layer.sSliceArgument.uiSliceNum = 1;
  }

  if (m_encoder->InitializeExt(&params) != cmResultSuccess) {
    RTC_LOG(LS_ERROR) << "OpenH264: encoder init failed for " << codec.width << "x" << codec.height;
    closeCodec();
    return WEBRTC_VIDEO_CODEC_ERROR;
  }
  int videoFormat = videoFormatI420;
  m_encoder->SetOption(ENCODER_OPTION_DATAFORMAT, &videoFormat);
  return WEBRTC_VIDEO_CODEC_OK;
}

void OpenH264VideoEncoder::applyRates(uint32_t bitrateBps, double framerateFps) {
  if (!m_encoder) return;
  SBitrateInfo bitrate{};
  bitrate.iLayer = SPATIAL_LAYER_ALL;
  bitrate.iBitrate = static_cast<int>(bitrateBps);
  m_encoder->SetOption(ENCODER_OPTION_BITRATE, &bitrate);
  float framerate = static_cast<float>(std::clamp(framerateFps, 1.0, 60.0));
  m_encoder->SetOption(ENCODER_OPTION_FRAME_RATE, &framerate);
}

int OpenH264VideoEncoder::encode(const I420BufferInterface& frame, uint32_t rtpTimestamp, bool forceKeyFrame,
                                 std::vector<Output>& outputs) {
  if (!m_encoder) return WEBRTC_VIDEO_CODEC_UNINITIALIZED;
  SSourcePicture picture{};
  picture.iColorFormat = videoFormatI420;
  picture.iPicWidth = frame.width() & ~1;
  picture.iPicHeight = frame.height() & ~1;
  picture.uiTimeStamp = static_cast<long long>(rtpTimestamp / 90);
  picture.iStride[0] = frame.StrideY();
  picture.iStride[1] = frame.StrideU();
  picture.iStride[2] = frame.StrideV();
  picture.pData[0] = const_cast<uint8_t*>(frame.DataY());
  picture.pData[1] = const_cast<uint8_t*>(frame.DataU());
  picture.pData[2] = const_cast<uint8_t*>(frame.DataV());
  if (forceKeyFrame) m_encoder->ForceIntraFrame(true);

  SFrameBSInfo info{};
  if (m_encoder->EncodeFrame(&picture, &info) != cmResultSuccess) {
    RTC_LOG(LS_WARNING) << "OpenH264: encode failed";
    return WEBRTC_VIDEO_CODEC_ERROR;
  }
  if (info.eFrameType == videoFrameTypeSkip || info.eFrameType == videoFrameTypeInvalid) return WEBRTC_VIDEO_CODEC_OK;

  Output output;
  int temporalId = 0;
  for (int layerIndex = 0; layerIndex < info.iLayerNum; ++layerIndex) {
    const SLayerBSInfo& layer = info.sLayerInfo[layerIndex];
    std::size_t layerBytes = 0;
    for (int nal = 0; nal < layer.iNalCount; ++nal) layerBytes += static_cast<std::size_t>(layer.pNalLengthInByte[nal]);
    // NAL units come with their Annex B start codes already.
    output.bytes.insert(output.bytes.end(), layer.pBsBuf, layer.pBsBuf + layerBytes);
    if (layer.uiLayerType == VIDEO_CODING_LAYER) temporalId = layer.uiTemporalId;
  }
  if (output.bytes.empty()) return WEBRTC_VIDEO_CODEC_OK;
  output.key = info.eFrameType == videoFrameTypeIDR;
  output.width = picture.iPicWidth;
  output.height = picture.iPicHeight;
  SEncoderStatistics statistics{};
  if (m_encoder->GetOption(ENCODER_OPTION_GET_STATISTICS, &statistics) == cmResultSuccess) {
    output.qp = static_cast<int>(statistics.uiAverageFrameQP);
  }
  if (m_temporalLayers > 1) {
    output.temporalIndex = output.key ? 0 : temporalId;
    output.nonReference = !output.key && temporalId == m_temporalLayers - 1;
    output.layerSync = false;
  }
  outputs.push_back(std::move(output));
  return WEBRTC_VIDEO_CODEC_OK;
}

void OpenH264VideoEncoder::fillCodecSpecific(const Output& output, CodecSpecificInfo& info) const {
  SoftwareVideoEncoder::fillCodecSpecific(output, info);
  info.codecSpecific.H264.packetization_mode = m_packetizationMode;
}

}  // namespace webrtc::codecs_detail

namespace webrtc {

std::vector<SdpVideoFormat> SupportedH264Codecs() {
  return {SdpVideoFormat("H264",
                         {{"profile-level-id", "42e01f"}, {"level-asymmetry-allowed", "1"}, {"packetization-mode", "1"}},
                         {ScalabilityMode::kL1T1, ScalabilityMode::kL1T2, ScalabilityMode::kL1T3})};
}

bool H264Encoder::IsSupported() { return true; }

bool H264Encoder::SupportsScalabilityMode(ScalabilityMode mode) {
  return mode == ScalabilityMode::kL1T1 || mode == ScalabilityMode::kL1T2 || mode == ScalabilityMode::kL1T3;
}

std::unique_ptr<VideoEncoder> H264Encoder::Create(const SdpVideoFormat& format) {
  // RFC 6184: no "packetization-mode" means mode 0.
  const auto mode = format.parameters.find("packetization-mode");
  const bool fragmenting = mode != format.parameters.end() && mode->second == "1";
  return std::make_unique<codecs_detail::OpenH264VideoEncoder>(fragmenting ? H264PacketizationMode::NonInterleaved
                                                                           : H264PacketizationMode::SingleNalUnit);
}

}  // namespace webrtc
