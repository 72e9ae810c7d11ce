#include "codecs/openh264_video_decoder.h"

#include <climits>

#include <wels/codec_api.h>
#include <wels/codec_app_def.h>
#include <wels/codec_def.h>

#include "codecs/picture_copy.h"
#include "modules/video_coding/codecs/h264/include/h264.h"

namespace webrtc::codecs_detail {

OpenH264VideoDecoder::~OpenH264VideoDecoder() { closeCodec(); }

bool OpenH264VideoDecoder::openCodec(const Settings& /*settings*/) {
  closeCodec();
  if (WelsCreateDecoder(&m_decoder) != 0 || !m_decoder) {
    m_decoder = nullptr;
    return false;
  }
  int traceLevel = WELS_LOG_QUIET;
  m_decoder->SetOption(DECODER_OPTION_TRACE_LEVEL, &traceLevel);
  SDecodingParam params{};
  params.eEcActiveIdc = ERROR_CON_DISABLE;
  params.sVideoProperty.eVideoBsType = VIDEO_BITSTREAM_AVC;
  params.bParseOnly = false;
  if (m_decoder->Initialize(&params) != 0) {
    closeCodec();
    return false;
  }
  int concealment = ERROR_CON_DISABLE;
  m_decoder->SetOption(DECODER_OPTION_ERROR_CON_IDC, &concealment);
  return true;
}

void OpenH264VideoDecoder::closeCodec() {
  if (!m_decoder) return;
  m_decoder->Uninitialize();
  WelsDestroyDecoder(m_decoder);
  m_decoder = nullptr;
}

std::optional<bool> OpenH264VideoDecoder::isKeyFrame(const uint8_t* data, std::size_t size) const {
  // An IDR slice (NAL type 5) after an Annex B start code.
  for (std::size_t i = 0; i + 3 < size; ++i) {
    if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) {
      if ((data[i + 3] & 0x1f) == 5) return true;
      i += 2;
    }
  }
  return false;
}

SoftwareVideoDecoder::Output OpenH264VideoDecoder::decode(const uint8_t* data, std::size_t size) {
  Output output;
  output.status = WEBRTC_VIDEO_CODEC_ERROR;
  if (!m_decoder || size > INT_MAX) return output;
  unsigned char* planes[3] = {nullptr, nullptr, nullptr};
  SBufferInfo info{};
  const DECODING_STATE state = m_decoder->DecodeFrameNoDelay(data, static_cast<int>(size), planes, &info);
  if (state != dsErrorFree) return output;
  output.status = WEBRTC_VIDEO_CODEC_OK;
  if (info.iBufferStatus != 1) return output;  // parameter sets only, nothing to show

  DecodedPicture picture;
  picture.width = info.UsrData.sSystemBuffer.iWidth;
  picture.height = info.UsrData.sSystemBuffer.iHeight;
  for (int plane = 0; plane < 3; ++plane) picture.planes[plane] = info.pDst[plane];
  picture.strides[0] = info.UsrData.sSystemBuffer.iStride[0];
  picture.strides[1] = picture.strides[2] = info.UsrData.sSystemBuffer.iStride[1];
  output.buffer = copyToI420(picture);
  if (!output.buffer) output.status = WEBRTC_VIDEO_CODEC_ERROR;
  return output;
}

}  // namespace webrtc::codecs_detail

namespace webrtc {

bool H264Decoder::IsSupported() { return true; }

std::unique_ptr<VideoDecoder> H264Decoder::Create() {
  return std::make_unique<codecs_detail::OpenH264VideoDecoder>();
}

}  // namespace webrtc
