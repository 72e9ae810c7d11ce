#include "codecs/dav1d_video_decoder.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "codecs/picture_copy.h"
#include "modules/video_coding/codecs/av1/dav1d_decoder.h"
#include "rtc_base/logging.h"

namespace webrtc::codecs_detail {

namespace {

void logFromDav1d(void* /*cookie*/, const char* format, va_list arguments) {
  char line[256];
  std::vsnprintf(line, sizeof(line), format, arguments);
  line[std::strcspn(line, "\n")] = '\0';
  RTC_LOG(LS_VERBOSE) << "dav1d: " << line;
}

// leb128() of the AV1 bitstream (section 4.10.5); false past the end or over 8 bytes.
bool readLeb128(const uint8_t*& cursor, const uint8_t* end, uint64_t& value) {
  value = 0;
  for (int i = 0; i < 8; ++i) {
    if (cursor >= end) return false;
    const uint8_t byte = *cursor++;
    value |= uint64_t{byte & 0x7fu} << (7 * i);
    if (!(byte & 0x80)) return true;
  }
  return false;
}

}  // namespace

Dav1dVideoDecoder::~Dav1dVideoDecoder() { closeCodec(); }

bool Dav1dVideoDecoder::openCodec(const Settings& settings) {
  closeCodec();
  Dav1dSettings dav1dSettings;
  dav1d_default_settings(&dav1dSettings);
  dav1dSettings.n_threads = std::clamp(settings.number_of_cores(), 1, 4);
  dav1dSettings.max_frame_delay = 1;  // a picture out for every frame in
  dav1dSettings.all_layers = 0;
  dav1dSettings.frame_size_limit = 16384u * 16384u;
  dav1dSettings.logger.cookie = nullptr;
  dav1dSettings.logger.callback = &logFromDav1d;
  return dav1d_open(&m_context, &dav1dSettings) == 0;
}

void Dav1dVideoDecoder::closeCodec() {
  if (m_context) dav1d_close(&m_context);
  m_context = nullptr;
}

std::optional<bool> Dav1dVideoDecoder::isKeyFrame(const uint8_t* data, std::size_t size) const {
  // A temporal unit that starts a sequence carries a sequence header OBU
  // (type 1); walk the OBUs (5.3) looking for one.
  const uint8_t* cursor = data;
  const uint8_t* end = data + size;
  while (cursor < end) {
    const uint8_t header = *cursor++;
    if (header & 0x80) return false;  // forbidden bit
    const int type = (header >> 3) & 0x0f;
    const bool hasExtension = (header & 0x04) != 0;
    const bool hasSize = (header & 0x02) != 0;
    if (hasExtension) {
      if (cursor >= end) return false;
      ++cursor;
    }
    if (type == 1) return true;
    uint64_t obuSize = static_cast<uint64_t>(end - cursor);
    if (hasSize && !readLeb128(cursor, end, obuSize)) return false;
    if (obuSize > static_cast<uint64_t>(end - cursor)) return false;
    cursor += obuSize;
  }
  return false;
}

SoftwareVideoDecoder::Output Dav1dVideoDecoder::decode(const uint8_t* data, std::size_t size) {
  Output output;
  output.status = WEBRTC_VIDEO_CODEC_ERROR;
  if (!m_context) return output;

  Dav1dData input{};
  uint8_t* copy = dav1d_data_create(&input, size);
  if (!copy) return output;
  std::memcpy(copy, data, size);
  const int sent = dav1d_send_data(m_context, &input);
  dav1d_data_unref(&input);  // whatever dav1d did not take
  if (sent != 0) {
    dav1d_flush(m_context);
    return output;
  }

  Dav1dPicture picture{};
  if (dav1d_get_picture(m_context, &picture) != 0) {
    // With a delay of one frame every frame yields a picture; no picture
    // means the data did not hold a whole frame.
    dav1d_flush(m_context);
    return output;
  }
  DecodedPicture decoded;
  decoded.width = picture.p.w;
  decoded.height = picture.p.h;
  decoded.bitDepth = picture.p.bpc;
  decoded.planes[0] = static_cast<const uint8_t*>(picture.data[0]);
  decoded.strides[0] = static_cast<int>(picture.stride[0]);
  if (picture.p.layout != DAV1D_PIXEL_LAYOUT_I400) {
    decoded.planes[1] = static_cast<const uint8_t*>(picture.data[1]);
    decoded.planes[2] = static_cast<const uint8_t*>(picture.data[2]);
    decoded.strides[1] = decoded.strides[2] = static_cast<int>(picture.stride[1]);
  }
  decoded.chromaShiftX = picture.p.layout == DAV1D_PIXEL_LAYOUT_I444 ? 0 : 1;
  decoded.chromaShiftY = picture.p.layout == DAV1D_PIXEL_LAYOUT_I420 ? 1 : 0;
  output.buffer = copyToI420(decoded);
  if (picture.frame_hdr) {
    output.qp = static_cast<uint8_t>(picture.frame_hdr->quant.yac);
  }
  if (picture.seq_hdr) {
    // The sequence header uses the H.273 numbers ColorSpace does.
    ColorSpace colorSpace;
    colorSpace.set_primaries_from_uint8(static_cast<uint8_t>(picture.seq_hdr->pri));
    colorSpace.set_transfer_from_uint8(static_cast<uint8_t>(picture.seq_hdr->trc));
    colorSpace.set_matrix_from_uint8(static_cast<uint8_t>(picture.seq_hdr->mtrx));
    colorSpace.set_range(picture.seq_hdr->color_range ? ColorSpace::RangeID::kFull : ColorSpace::RangeID::kLimited);
    output.colorSpace = colorSpace;
  }
  dav1d_picture_unref(&picture);
  output.status = output.buffer ? WEBRTC_VIDEO_CODEC_OK : WEBRTC_VIDEO_CODEC_ERROR;
  return output;
}

}  // namespace webrtc::codecs_detail

namespace webrtc {

std::unique_ptr<VideoDecoder> CreateDav1dDecoder() { return std::make_unique<codecs_detail::Dav1dVideoDecoder>(); }

}  // namespace webrtc
