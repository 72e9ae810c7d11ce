#include "codecs/software_video_encoder.h"

#include <algorithm>

#include "rtc_base/logging.h"

namespace webrtc::codecs_detail {

namespace {

constexpr unsigned kDefaultStartKbps = 300;

}  // namespace

int SoftwareVideoEncoder::InitEncode(const VideoCodec* codec_settings, const Settings& settings) {
  if (!codec_settings || codec_settings->codecType != m_type) return WEBRTC_VIDEO_CODEC_ERR_PARAMETER;
  if (codec_settings->width < 2 || codec_settings->height < 2 || codec_settings->maxFramerate < 1) {
    return WEBRTC_VIDEO_CODEC_ERR_PARAMETER;
  }
  if (codec_settings->maxBitrate > 0 && codec_settings->startBitrate > codec_settings->maxBitrate) {
    return WEBRTC_VIDEO_CODEC_ERR_PARAMETER;
  }
  if (codec_settings->numberOfSimulcastStreams > 1) return WEBRTC_VIDEO_CODEC_ERR_SIMULCAST_PARAMETERS_NOT_SUPPORTED;
  if (m_open) closeCodec();
  m_open = false;
  m_codec = *codec_settings;
  m_settings = settings;
  if (m_codec.startBitrate == 0) {
    // Frames must flow before the first SetRates; start modestly.
    m_codec.startBitrate = m_codec.maxBitrate > 0 ? std::min(m_codec.maxBitrate, kDefaultStartKbps) : kDefaultStartKbps;
  }
  m_targetBps = m_codec.startBitrate * 1000;
  m_framerate = codec_settings->maxFramerate;
  const int result = openCodec(m_codec, settings);
  if (result != WEBRTC_VIDEO_CODEC_OK) {
    RTC_LOG(LS_ERROR) << implementationName() << ": cannot start with " << m_codec.ToString();
    return result;
  }
  m_open = true;
  m_keyFramePending = true;
  return WEBRTC_VIDEO_CODEC_OK;
}

int32_t SoftwareVideoEncoder::RegisterEncodeCompleteCallback(EncodedImageCallback* callback) {
  m_callback = callback;
  return WEBRTC_VIDEO_CODEC_OK;
}

int32_t SoftwareVideoEncoder::Release() {
  if (m_open) closeCodec();
  m_open = false;
  return WEBRTC_VIDEO_CODEC_OK;
}

void SoftwareVideoEncoder::SetRates(const RateControlParameters& parameters) {
  uint32_t bitrate = parameters.bitrate.get_sum_bps();
  if (m_codec.maxBitrate > 0) bitrate = std::min(bitrate, m_codec.maxBitrate * 1000);
  m_targetBps = bitrate;
  // An unknown (zero) frame rate keeps the one we had.
  if (parameters.framerate_fps >= 1.0) m_framerate = std::min(parameters.framerate_fps, 240.0);
  if (m_open && bitrate > 0) applyRates(bitrate, m_framerate);
}

VideoEncoder::EncoderInfo SoftwareVideoEncoder::GetEncoderInfo() const {
  EncoderInfo info;
  info.implementation_name = implementationName();
  info.is_hardware_accelerated = false;
  info.supports_native_handle = false;
  info.has_trusted_rate_controller = false;
  info.supports_simulcast = false;
  info.preferred_pixel_formats = {VideoFrameBuffer::Type::kI420};
  // Below these QPs (on each codec's own scale) the picture is good enough
  // to send a larger one, above them too coarse for the size.
  switch (m_type) {
    case kVideoCodecVP8: info.scaling_settings = ScalingSettings(29, 95); break;
    case kVideoCodecVP9: info.scaling_settings = ScalingSettings(60, 180); break;
    case kVideoCodecAV1: info.scaling_settings = ScalingSettings(145, 205); break;
    case kVideoCodecH264:
      info.scaling_settings = ScalingSettings(24, 37);
      // 4:2:0 H.264 crops in steps of two pixels: odd sizes lose their last
      // row or column, so ask the source for even ones.
      info.requested_resolution_alignment = 2;
      break;
    default: break;
  }
  const int layers = temporalLayers();
  if (layers > 1) {
    info.fps_allocation[0].clear();
    for (int layer = 0; layer < layers; ++layer) {
      // Layer t and below send 1 / 2^(layers-1-t) of the frames.
      info.fps_allocation[0].push_back(
          static_cast<uint8_t>(EncoderInfo::kMaxFramerateFraction / (1 << (layers - 1 - layer))));
    }
  }
  return info;
}

int SoftwareVideoEncoder::reopen(int width, int height) {
  closeCodec();
  m_open = false;
  m_codec.width = static_cast<uint16_t>(width);
  m_codec.height = static_cast<uint16_t>(height);
  const int result = openCodec(m_codec, *m_settings);
  if (result != WEBRTC_VIDEO_CODEC_OK) return result;
  m_open = true;
  if (m_targetBps > 0) applyRates(m_targetBps, m_framerate);
  m_keyFramePending = true;
  return WEBRTC_VIDEO_CODEC_OK;
}

int32_t SoftwareVideoEncoder::Encode(const VideoFrame& frame, const std::vector<VideoFrameType>* frame_types) {
  if (!m_open || !m_callback) return WEBRTC_VIDEO_CODEC_UNINITIALIZED;
  const rtc::scoped_refptr<VideoFrameBuffer> source = frame.video_frame_buffer();
  if (!source) return WEBRTC_VIDEO_CODEC_ERR_PARAMETER;
  if (frame_types && std::find(frame_types->begin(), frame_types->end(), VideoFrameType::kVideoFrameKey) !=
                         frame_types->end()) {
    m_keyFramePending = true;
  }
  // Paused: drop, and remember any key frame asked for until we resume.
  if (m_targetBps == 0) {
    m_callback->OnDroppedFrame(EncodedImageCallback::DropReason::kDroppedByEncoder);
    return WEBRTC_VIDEO_CODEC_OK;
  }
  const rtc::scoped_refptr<I420BufferInterface> input = source->ToI420();
  if (!input || input->width() < 2 || input->height() < 2 || input->width() > 16384 || input->height() > 16384) {
    return WEBRTC_VIDEO_CODEC_ERR_PARAMETER;
  }
  if (input->width() != m_codec.width || input->height() != m_codec.height) {
    RTC_LOG(LS_INFO) << implementationName() << ": input size " << input->width() << "x" << input->height()
                     << " differs from " << m_codec.width << "x" << m_codec.height << ", restarting the encoder";
    const int result = reopen(input->width(), input->height());
    if (result != WEBRTC_VIDEO_CODEC_OK) return result;
  }

  std::vector<Output> outputs;
  const int result = encode(*input, frame.timestamp(), m_keyFramePending, outputs);
  if (result != WEBRTC_VIDEO_CODEC_OK) return result;
  if (outputs.empty()) {
    m_callback->OnDroppedFrame(EncodedImageCallback::DropReason::kDroppedByEncoder);
    return WEBRTC_VIDEO_CODEC_OK;
  }
  for (Output& output : outputs) {
    if (output.key) m_keyFramePending = false;
    EncodedImage image;
    image.SetEncodedData(EncodedImageBuffer::Create(output.bytes.data(), output.bytes.size()));
    image._frameType = output.key ? VideoFrameType::kVideoFrameKey : VideoFrameType::kVideoFrameDelta;
    image._encodedWidth = static_cast<uint32_t>(output.width > 0 ? output.width : input->width());
    image._encodedHeight = static_cast<uint32_t>(output.height > 0 ? output.height : input->height());
    image.SetRtpTimestamp(frame.timestamp());
    image.capture_time_ms_ = frame.render_time_ms();
    image.ntp_time_ms_ = frame.ntp_time_ms();
    image.rotation_ = frame.rotation();
    image.SetColorSpace(frame.color_space());
    image.qp_ = output.qp;
    image.SetTemporalIndex(output.temporalIndex);

    CodecSpecificInfo info;
    info.codecType = m_type;
    info.end_of_picture = true;
    info.scalability_mode = m_codec.GetScalabilityMode();
    fillCodecSpecific(output, info);

    const EncodedImageCallback::Result delivered = m_callback->OnEncodedImage(image, &info);
    if (delivered.error != EncodedImageCallback::Result::OK) {
      RTC_LOG(LS_WARNING) << implementationName() << ": the encoded frame was not taken";
    }
  }
  return WEBRTC_VIDEO_CODEC_OK;
}

void SoftwareVideoEncoder::fillCodecSpecific(const Output& output, CodecSpecificInfo& info) const {
  const uint8_t temporal = output.temporalIndex ? static_cast<uint8_t>(*output.temporalIndex) : kNoTemporalIdx;
  switch (m_type) {
    case kVideoCodecVP8:
      info.codecSpecific.VP8.temporalIdx = temporal;
      info.codecSpecific.VP8.layerSync = output.layerSync;
      info.codecSpecific.VP8.nonReference = output.nonReference;
      break;
    case kVideoCodecVP9:
      info.codecSpecific.VP9.temporal_idx = temporal;
      info.codecSpecific.VP9.temporal_up_switch = output.layerSync;
      info.codecSpecific.VP9.inter_pic_predicted = !output.key;
      info.codecSpecific.VP9.ss_data_available = output.key;
      info.codecSpecific.VP9.num_spatial_layers = 1;
      break;
    case kVideoCodecH264:
      info.codecSpecific.H264.temporal_idx = temporal;
      info.codecSpecific.H264.base_layer_sync = output.layerSync;
      info.codecSpecific.H264.idr_frame = output.key;
      break;
    default: break;
  }
}

}  // namespace webrtc::codecs_detail
