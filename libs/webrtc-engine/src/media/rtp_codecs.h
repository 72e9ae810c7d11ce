#pragma once

// The codecs the engine sends and receives over webrtcbin and how each maps
// to GStreamer: the payload types it offers (Chromium's numbers), the RTP
// caps of a send pad, the payloader and depayloader elements, the caps of
// the encoded stream an appsrc pushes, and the API's codec parameters.
// Stateless; any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "api/rtp_parameters.h"
#include "api/video_codecs/sdp_video_format.h"
#include "media/media_description.h"

namespace webrtc {
class VideoEncoderFactory;
}  // namespace webrtc

namespace webrtc_engine {

class RtpCodecs {
public:
  // The video codecs `factory` encodes that can be packetized here, in the
  // factory's order, with the payload types offered for them. AV1 is left
  // out: GStreamer 1.22 as packaged has no AV1 payloader.
  static std::vector<RtpCodec> SendableVideoCodecs(const webrtc::VideoEncoderFactory* factory);
  // Opus/48000/2 with payload type 111, in-band FEC and 10 ms minimum ptime.
  static RtpCodec Opus();

  // The first codec of `section` whose name and parameters one of
  // `supported` fits, keeping the section's payload type and fmtp.
  static std::optional<RtpCodec> ChooseFrom(const MediaDescription::Section& section,
                                            const std::vector<RtpCodec>& supported);
  // Whether a receive path exists for the codec (depayloader and decoder).
  static bool CanReceive(const std::string& name);

  // "application/x-rtp,media=...,payload=..." for a send pad, with the SSRC
  // the payloader uses so that webrtcbin announces it.
  static std::string RtpCapsText(const RtpCodec& codec, uint32_t ssrc);
  // The caps of the encoded stream an appsrc pushes into the payloader.
  static std::string EncodedCapsText(const RtpCodec& codec, int channels);
  static const char* Payloader(const std::string& name);
  // Null for a codec there is no receive path for.
  static const char* Depayloader(const std::string& name);

  static webrtc::RtpCodecParameters ToParameters(const RtpCodec& codec);
  static webrtc::SdpVideoFormat ToVideoFormat(const RtpCodec& codec);
  // "video/VP8", "audio/opus".
  static std::string MimeType(const RtpCodec& codec);
  static bool IsNamed(const RtpCodec& codec, const char* name);
};

}  // namespace webrtc_engine
