#pragma once

// How a video send stream should encode: the codec, the layout of its
// streams (VideoStream, one per simulcast stream, made for the frame size
// by a VideoStreamFactoryInterface), content type, bit rate bounds and the
// codec-specific settings. Built by the owner of the stream and handed by
// value to VideoStreamEncoder::ConfigureEncoder; copy it with Copy().

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "api/ref_count.h"
#include "api/rtp_parameters.h"
#include "api/scoped_refptr.h"
#include "api/video/video_codec_type.h"
#include "api/video_codecs/scalability_mode.h"
#include "api/video_codecs/sdp_video_format.h"
#include "api/video_codecs/video_codec.h"

namespace webrtc {

// One encoded stream (a simulcast stream, or the whole SVC stream).
struct VideoStream {
  VideoStream() = default;

  // "VideoStream {width: 1280, height: 720, max_framerate: 30, ...}".
  std::string ToString() const;

  friend bool operator==(const VideoStream&, const VideoStream&) = default;

  std::size_t width = 0;
  std::size_t height = 0;
  int max_framerate = -1;
  int min_bitrate_bps = -1;
  int target_bitrate_bps = -1;
  int max_bitrate_bps = -1;
  // Divides the input size; 1 (or unset, -1) keeps it.
  double scale_resolution_down_by = -1;
  int max_qp = -1;
  std::optional<std::size_t> num_temporal_layers;
  std::optional<double> bitrate_priority;
  std::optional<ScalabilityMode> scalability_mode;
  bool active = true;
  std::optional<Resolution> requested_resolution;
};

class VideoEncoderConfig {
public:
  // Codec-specific knobs copied into the VideoCodec the encoder starts with.
  class EncoderSpecificSettings : public rtc::RefCountInterface {
  public:
    // Fills the member of `codec_struct` that belongs to its codec type.
    virtual void FillEncoderSpecificSettings(VideoCodec* codec_struct) const;
    virtual void FillVideoCodecVp8(VideoCodecVP8* vp8_settings) const;
    virtual void FillVideoCodecVp9(VideoCodecVP9* vp9_settings) const;

  protected:
    ~EncoderSpecificSettings() override = default;
  };

  class Vp8EncoderSpecificSettings : public EncoderSpecificSettings {
  public:
    explicit Vp8EncoderSpecificSettings(const VideoCodecVP8& specifics) : m_specifics(specifics) {}
    void FillVideoCodecVp8(VideoCodecVP8* vp8_settings) const override { *vp8_settings = m_specifics; }

  private:
    VideoCodecVP8 m_specifics;
  };

  class Vp9EncoderSpecificSettings : public EncoderSpecificSettings {
  public:
    explicit Vp9EncoderSpecificSettings(const VideoCodecVP9& specifics) : m_specifics(specifics) {}
    void FillVideoCodecVp9(VideoCodecVP9* vp9_settings) const override { *vp9_settings = m_specifics; }

  private:
    VideoCodecVP9 m_specifics;
  };

  enum class ContentType { kRealtimeVideo, kScreen };

  // Lays out the streams for a frame size; called on the encoder queue
  // each time the encoder is (re)configured.
  class VideoStreamFactoryInterface : public rtc::RefCountInterface {
  public:
    virtual std::vector<VideoStream> CreateEncoderStreams(int frame_width, int frame_height,
                                                          const VideoEncoderConfig& encoder_config) = 0;

  protected:
    ~VideoStreamFactoryInterface() override = default;
  };

  VideoEncoderConfig() = default;
  VideoEncoderConfig(VideoEncoderConfig&&) = default;
  VideoEncoderConfig& operator=(VideoEncoderConfig&&) = default;
  VideoEncoderConfig& operator=(const VideoEncoderConfig&) = delete;
  ~VideoEncoderConfig() = default;

  // Copies are explicit: the config is meant to be moved into the encoder.
  VideoEncoderConfig Copy() const { return VideoEncoderConfig(*this); }

  // "{codec_type: VP9, content_type: kScreen, ...}" for log lines.
  std::string ToString() const;

  VideoCodecType codec_type = kVideoCodecGeneric;
  SdpVideoFormat video_format{""};
  rtc::scoped_refptr<VideoStreamFactoryInterface> video_stream_factory;
  std::vector<SpatialLayer> spatial_layers;
  ContentType content_type = ContentType::kRealtimeVideo;
  bool frame_drop_enabled = false;
  rtc::scoped_refptr<const EncoderSpecificSettings> encoder_specific_settings;
  // Padding is sent up to this rate; 0 turns it off.
  int min_transmit_bitrate_bps = 0;
  int max_bitrate_bps = 0;
  double bitrate_priority = 1.0;
  // Per-stream wishes (size cap, rates, frame rate, QP); the stream factory
  // reads them.
  std::vector<VideoStream> simulcast_layers;
  std::size_t number_of_streams = 0;
  bool legacy_conference_mode = false;
  bool is_quality_scaling_allowed = false;
  int max_qp = 0;

private:
  VideoEncoderConfig(const VideoEncoderConfig&) = default;
};

}  // namespace webrtc
