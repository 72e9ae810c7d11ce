#include "codecs/libvpx_video_decoder.h"

#include <algorithm>
#include <climits>

#include <vpx/vp8dx.h>

#include "codecs/picture_copy.h"
#include "modules/video_coding/codecs/vp8/include/vp8.h"
#include "modules/video_coding/codecs/vp9/include/vp9.h"

namespace webrtc::codecs_detail {

namespace {

// VP9 signals one of a few named colour spaces (VP9 bitstream 7.2).
std::optional<ColorSpace> colorSpaceOf(const vpx_image_t& image) {
  using P = ColorSpace::PrimaryID;
  using T = ColorSpace::TransferID;
  using M = ColorSpace::MatrixID;
  const ColorSpace::RangeID range =
      image.range == VPX_CR_FULL_RANGE ? ColorSpace::RangeID::kFull : ColorSpace::RangeID::kLimited;
  switch (image.cs) {
    case VPX_CS_BT_601:
    case VPX_CS_SMPTE_170: return ColorSpace(P::kSMPTE170M, T::kSMPTE170M, M::kSMPTE170M, range);
    case VPX_CS_BT_709: return ColorSpace(P::kBT709, T::kBT709, M::kBT709, range);
    case VPX_CS_SMPTE_240: return ColorSpace(P::kSMPTE240M, T::kSMPTE240M, M::kSMPTE240M, range);
    case VPX_CS_BT_2020:
      return ColorSpace(P::kBT2020, image.bit_depth > 10 ? T::kBT2020_12 : T::kBT2020_10, M::kBT2020_NCL, range);
    case VPX_CS_SRGB: return ColorSpace(P::kBT709, T::kIEC61966_2_1, M::kRGB, range);
    default: return std::nullopt;
  }
}

}  // namespace

LibvpxVideoDecoder::~LibvpxVideoDecoder() { closeCodec(); }

bool LibvpxVideoDecoder::openCodec(const Settings& settings) {
  closeCodec();
  const RenderResolution resolution = settings.max_render_resolution();
  const int pixels = resolution.Valid() ? resolution.Width() * resolution.Height() : 0;
  m_threads = static_cast<unsigned>(std::clamp(pixels >= 1280 * 720 ? 4 : 2, 1, std::max(1, settings.number_of_cores())));
  return initContext();
}

bool LibvpxVideoDecoder::initContext() {
  vpx_codec_dec_cfg_t config{};
  config.threads = m_threads;
  vpx_codec_iface_t* iface = m_type == kVideoCodecVP9 ? vpx_codec_vp9_dx() : vpx_codec_vp8_dx();
  if (vpx_codec_dec_init(&m_context, iface, &config, 0) != VPX_CODEC_OK) return false;
  m_initialized = true;
  return true;
}

SoftwareVideoDecoder::Output LibvpxVideoDecoder::failAndReset() {
  closeCodec();
  initContext();
  Output output;
  output.status = WEBRTC_VIDEO_CODEC_ERROR;
  return output;
}

void LibvpxVideoDecoder::closeCodec() {
  if (m_initialized) vpx_codec_destroy(&m_context);
  m_initialized = false;
}

std::optional<bool> LibvpxVideoDecoder::isKeyFrame(const uint8_t* data, std::size_t size) const {
  if (size > UINT_MAX) return false;
  if (m_type == kVideoCodecVP8) {
    // RFC 6386 9.1: a clear P bit, then the start code 9d 01 2a.
    return size >= 10 && (data[0] & 1) == 0 && data[3] == 0x9d && data[4] == 0x01 && data[5] == 0x2a;
  }
  vpx_codec_stream_info_t info{};
  info.sz = sizeof(info);
  if (vpx_codec_peek_stream_info(vpx_codec_vp9_dx(), data, static_cast<unsigned>(size), &info) != VPX_CODEC_OK) {
    return false;
  }
  return info.is_kf != 0;
}

SoftwareVideoDecoder::Output LibvpxVideoDecoder::decode(const uint8_t* data, std::size_t size) {
  Output output;
  if (!m_initialized || size > UINT_MAX) {
    output.status = WEBRTC_VIDEO_CODEC_ERROR;
    return output;
  }
  if (vpx_codec_decode(&m_context, data, static_cast<unsigned>(size), nullptr, 0) != VPX_CODEC_OK) {
    return failAndReset();
  }
  if (m_type == kVideoCodecVP8) {
    // libvpx decodes a truncated VP8 frame "successfully" and flags it here.
    int corrupted = 0;
    if (vpx_codec_control(&m_context, VP8D_GET_FRAME_CORRUPTED, &corrupted) == VPX_CODEC_OK && corrupted) {
      return failAndReset();
    }
  }
  vpx_codec_iter_t iter = nullptr;
  const vpx_image_t* image = nullptr;
  while (const vpx_image_t* next = vpx_codec_get_frame(&m_context, &iter)) image = next;
  if (!image) return output;  // nothing to show (e.g. a hidden VP9 frame)

  DecodedPicture picture;
  picture.width = static_cast<int>(image->d_w);
  picture.height = static_cast<int>(image->d_h);
  for (int plane = 0; plane < 3; ++plane) {
    picture.planes[plane] = image->planes[plane];
    picture.strides[plane] = image->stride[plane];
  }
  picture.chromaShiftX = static_cast<int>(image->x_chroma_shift);
  picture.chromaShiftY = static_cast<int>(image->y_chroma_shift);
  picture.bitDepth = (image->fmt & VPX_IMG_FMT_HIGHBITDEPTH) ? static_cast<int>(image->bit_depth) : 8;
  output.buffer = copyToI420(picture);
  if (!output.buffer) {
    output.status = WEBRTC_VIDEO_CODEC_ERROR;
    return output;
  }
  if (m_type == kVideoCodecVP9) output.colorSpace = colorSpaceOf(*image);
  int qp = 0;
  if (vpx_codec_control(&m_context, VPXD_GET_LAST_QUANTIZER, &qp) == VPX_CODEC_OK && qp >= 0 && qp <= 255) {
    output.qp = static_cast<uint8_t>(qp);
  }
  return output;
}

}  // namespace webrtc::codecs_detail

namespace webrtc {

std::unique_ptr<VideoDecoder> VP8Decoder::Create() {
  return std::make_unique<codecs_detail::LibvpxVideoDecoder>(kVideoCodecVP8);
}

std::vector<SdpVideoFormat> VP9Decoder::SupportedFormats() { return {SdpVideoFormat("VP9", {{"profile-id", "0"}})}; }

std::unique_ptr<VideoDecoder> VP9Decoder::Create() {
  return std::make_unique<codecs_detail::LibvpxVideoDecoder>(kVideoCodecVP9);
}

}  // namespace webrtc
