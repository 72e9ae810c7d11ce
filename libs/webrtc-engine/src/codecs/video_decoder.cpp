#include "api/video_codecs/video_decoder.h"

#include "api/video_codecs/video_decoder_factory.h"

namespace webrtc {

std::string VideoDecoder::DecoderInfo::ToString() const {
  return "DecoderInfo { prefers_late_decoding = false, implementation_name = '" + implementation_name +
         "', is_hardware_accelerated = " + (is_hardware_accelerated ? "true" : "false") + " }";
}

VideoDecoder::DecoderInfo VideoDecoder::GetDecoderInfo() const {
  DecoderInfo info;
  info.implementation_name = ImplementationName();
  return info;
}

const char* VideoDecoder::ImplementationName() const { return "unknown"; }

VideoDecoderFactory::CodecSupport VideoDecoderFactory::QueryCodecSupport(const SdpVideoFormat& format,
                                                                         bool reference_scaling) const {
  CodecSupport support;
  if (reference_scaling) return support;
  for (const SdpVideoFormat& supported : GetSupportedFormats()) {
    if (format.IsSameCodec(supported)) {
      support.is_supported = true;
      break;
    }
  }
  return support;
}

}  // namespace webrtc
