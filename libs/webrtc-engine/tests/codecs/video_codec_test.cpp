// The four video codecs behind the builtin factories: round trips, key
// frames on request, rate control, temporal layers, size changes and
// malformed input to the decoders.

#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "api/video_codecs/builtin_video_decoder_factory.h"
#include "api/video_codecs/builtin_video_encoder_factory.h"
#include "codecs/video_codec_test_support.h"

namespace {

using namespace codec_test;
using webrtc::SdpVideoFormat;
using webrtc::VideoCodecType;
using webrtc::VideoFrameType;

struct CodecCase {
  const char* name;
  VideoCodecType type;
  SdpVideoFormat format;
  // Mean PSNR of the round trip at 320x240 and 600 kbps must beat this.
  double psnrFloor;
};

std::vector<CodecCase> allCodecs() {
  return {
      {"VP8", webrtc::kVideoCodecVP8, SdpVideoFormat("VP8"), 32.0},
      {"VP9", webrtc::kVideoCodecVP9, SdpVideoFormat("VP9", {{"profile-id", "0"}}), 32.0},
      {"AV1", webrtc::kVideoCodecAV1, SdpVideoFormat("AV1"), 32.0},
      {"H264", webrtc::kVideoCodecH264,
       SdpVideoFormat("H264", {{"profile-level-id", "42e01f"}, {"packetization-mode", "1"},
                               {"level-asymmetry-allowed", "1"}}),
       32.0},
  };
}

std::string caseName(const testing::TestParamInfo<CodecCase>& info) { return info.param.name; }

// An encoder and a decoder of one codec, started and wired to collectors.
class CodecPair {
public:
  explicit CodecPair(const CodecCase& codec, int width = 320, int height = 240, unsigned startKbps = 600)
      : m_encoder(webrtc::CreateBuiltinVideoEncoderFactory()->CreateVideoEncoder(codec.format)),
        m_decoder(webrtc::CreateBuiltinVideoDecoderFactory()->CreateVideoDecoder(codec.format)) {
    EXPECT_NE(m_encoder, nullptr);
    EXPECT_NE(m_decoder, nullptr);
    settings = codecSettings(codec.type, width, height, startKbps);
    webrtc::VideoDecoder::Settings decoderSettings;
    decoderSettings.set_codec_type(codec.type);
    decoderSettings.set_number_of_cores(2);
    decoderSettings.set_max_render_resolution({width, height});
    if (!m_encoder || !m_decoder) return;
    m_encoder->RegisterEncodeCompleteCallback(&encoded);
    m_decoder->RegisterDecodeCompleteCallback(&decoded);
    EXPECT_TRUE(m_decoder->Configure(decoderSettings));
  }
  ~CodecPair() {
    if (m_encoder) m_encoder->Release();
    if (m_decoder) m_decoder->Release();
  }

  bool start() {
    return m_encoder && m_decoder && m_encoder->InitEncode(&settings, encoderSettings()) == WEBRTC_VIDEO_CODEC_OK;
  }

  webrtc::VideoEncoder& encoder() { return *m_encoder; }
  webrtc::VideoDecoder& decoder() { return *m_decoder; }

  webrtc::VideoCodec settings;
  CollectingEncodedCallback encoded;
  CollectingDecodedCallback decoded;

private:
  std::unique_ptr<webrtc::VideoEncoder> m_encoder;
  std::unique_ptr<webrtc::VideoDecoder> m_decoder;
};

class VideoCodecTest : public testing::TestWithParam<CodecCase> {};

TEST_P(VideoCodecTest, RoundTripKeepsSizeAndQuality) {
  CodecPair pair(GetParam());
  ASSERT_TRUE(pair.start());
  pair.encoder().SetRates(rates(600'000));
  std::vector<rtc::scoped_refptr<webrtc::I420Buffer>> sources;
  constexpr int kFrames = 30;
  const webrtc::ColorSpace bt709(webrtc::ColorSpace::PrimaryID::kBT709, webrtc::ColorSpace::TransferID::kBT709,
                                 webrtc::ColorSpace::MatrixID::kBT709, webrtc::ColorSpace::RangeID::kLimited);
  for (int i = 0; i < kFrames; ++i) {
    sources.push_back(movingGradient(320, 240, i));
    webrtc::VideoFrame frame = frameOf(sources.back(), i);
    frame.set_color_space(bt709);
    ASSERT_EQ(pair.encoder().Encode(frame, nullptr), WEBRTC_VIDEO_CODEC_OK);
  }
  ASSERT_EQ(pair.encoded.frames.size(), static_cast<std::size_t>(kFrames));
  EXPECT_EQ(pair.encoded.frames.front().image._frameType, VideoFrameType::kVideoFrameKey);

  double psnrSum = 0.0;
  for (int i = 0; i < kFrames; ++i) {
    const EncodedFrame& frame = pair.encoded.frames[i];
    EXPECT_EQ(frame.image._encodedWidth, 320u);
    EXPECT_EQ(frame.image._encodedHeight, 240u);
    EXPECT_EQ(frame.image.RtpTimestamp(), static_cast<uint32_t>(3000 * i));
    EXPECT_GE(frame.image.qp_, 0);
    EXPECT_EQ(frame.info.codecType, GetParam().type);
    ASSERT_EQ(pair.decoder().Decode(frame.image, false, 0), WEBRTC_VIDEO_CODEC_OK) << "frame " << i;
    ASSERT_EQ(pair.decoded.frames.size(), static_cast<std::size_t>(i + 1));
    const webrtc::VideoFrame& out = pair.decoded.frames.back();
    ASSERT_EQ(out.width(), 320);
    ASSERT_EQ(out.height(), 240);
    EXPECT_EQ(out.timestamp(), frame.image.RtpTimestamp());
    EXPECT_EQ(out.color_space(), bt709);
    psnrSum += psnr(*sources[i], *out.video_frame_buffer()->ToI420());
  }
  EXPECT_GT(psnrSum / kFrames, GetParam().psnrFloor);
}

TEST_P(VideoCodecTest, KeyFrameOnlyWhenAskedAfterTheFirst) {
  CodecPair pair(GetParam());
  ASSERT_TRUE(pair.start());
  pair.encoder().SetRates(rates(600'000));
  const std::vector<VideoFrameType> key = {VideoFrameType::kVideoFrameKey};
  const std::vector<VideoFrameType> delta = {VideoFrameType::kVideoFrameDelta};
  for (int i = 0; i < 12; ++i) {
    ASSERT_EQ(pair.encoder().Encode(frameOf(movingGradient(320, 240, i), i), i == 7 ? &key : &delta),
              WEBRTC_VIDEO_CODEC_OK);
  }
  ASSERT_EQ(pair.encoded.frames.size(), 12u);
  for (int i = 0; i < 12; ++i) {
    const bool expectKey = i == 0 || i == 7;
    EXPECT_EQ(pair.encoded.frames[i].image._frameType,
              expectKey ? VideoFrameType::kVideoFrameKey : VideoFrameType::kVideoFrameDelta)
        << "frame " << i;
  }
  // A decoder that joins at the requested key frame can start there.
  auto lateDecoder = webrtc::CreateBuiltinVideoDecoderFactory()->CreateVideoDecoder(GetParam().format);
  CollectingDecodedCallback late;
  lateDecoder->RegisterDecodeCompleteCallback(&late);
  ASSERT_TRUE(lateDecoder->Configure({}));
  EXPECT_EQ(lateDecoder->Decode(pair.encoded.frames[5].image, false, 0), WEBRTC_VIDEO_CODEC_ERROR);
  for (int i = 7; i < 12; ++i) EXPECT_EQ(lateDecoder->Decode(pair.encoded.frames[i].image, false, 0), WEBRTC_VIDEO_CODEC_OK);
  EXPECT_EQ(late.frames.size(), 5u);
}

TEST_P(VideoCodecTest, LowerRateGivesFewerBytes) {
  CodecPair pair(GetParam(), 320, 240, 1500);
  ASSERT_TRUE(pair.start());
  pair.encoder().SetRates(rates(1'500'000));
  constexpr int kPhase = 45;
  auto bytesOfLastThird = [&](int first) {
    std::size_t bytes = 0;
    for (const EncodedFrame& frame : pair.encoded.frames) {
      const int index = static_cast<int>(frame.image.RtpTimestamp() / 3000);
      if (index >= first + 2 * kPhase / 3 && index < first + kPhase) bytes += frame.image.size();
    }
    return bytes;
  };
  for (int i = 0; i < kPhase; ++i) pair.encoder().Encode(frameOf(movingGradient(320, 240, i, 12), i), nullptr);
  pair.encoder().SetRates(rates(200'000));
  for (int i = kPhase; i < 2 * kPhase; ++i) {
    pair.encoder().Encode(frameOf(movingGradient(320, 240, i, 12), i), nullptr);
  }
  const std::size_t high = bytesOfLastThird(0);
  const std::size_t low = bytesOfLastThird(kPhase);
  EXPECT_GT(high, 0u);
  EXPECT_LT(low * 2, high) << "high " << high << " low " << low;
}

TEST_P(VideoCodecTest, ZeroRatePausesTheEncoder) {
  CodecPair pair(GetParam());
  ASSERT_TRUE(pair.start());
  pair.encoder().SetRates(rates(0));
  EXPECT_EQ(pair.encoder().Encode(frameOf(movingGradient(320, 240, 0), 0), nullptr), WEBRTC_VIDEO_CODEC_OK);
  EXPECT_TRUE(pair.encoded.frames.empty());
  EXPECT_EQ(pair.encoded.dropped, 1);
  pair.encoder().SetRates(rates(500'000));
  EXPECT_EQ(pair.encoder().Encode(frameOf(movingGradient(320, 240, 1), 1), nullptr), WEBRTC_VIDEO_CODEC_OK);
  ASSERT_EQ(pair.encoded.frames.size(), 1u);
  EXPECT_EQ(pair.encoded.frames[0].image._frameType, VideoFrameType::kVideoFrameKey);
}

TEST_P(VideoCodecTest, NewInputSizeRestartsWithAKeyFrame) {
  CodecPair pair(GetParam());
  ASSERT_TRUE(pair.start());
  pair.encoder().SetRates(rates(600'000));
  for (int i = 0; i < 3; ++i) pair.encoder().Encode(frameOf(movingGradient(320, 240, i), i), nullptr);
  for (int i = 3; i < 6; ++i) pair.encoder().Encode(frameOf(movingGradient(160, 120, i), i), nullptr);
  ASSERT_EQ(pair.encoded.frames.size(), 6u);
  EXPECT_EQ(pair.encoded.frames[3].image._frameType, VideoFrameType::kVideoFrameKey);
  EXPECT_EQ(pair.encoded.frames[3].image._encodedWidth, 160u);
  for (const EncodedFrame& frame : pair.encoded.frames) {
    ASSERT_EQ(pair.decoder().Decode(frame.image, false, 0), WEBRTC_VIDEO_CODEC_OK);
  }
  EXPECT_EQ(pair.decoded.frames.back().width(), 160);
  EXPECT_EQ(pair.decoded.frames.back().height(), 120);
}

// H.264 codes 4:2:0 in whole chroma samples: it drops the odd row and
// column, says so in the image, and asks the source for even sizes.
TEST_P(VideoCodecTest, OddSizesSurviveTheRoundTrip) {
  CodecPair pair(GetParam(), 161, 121);
  ASSERT_TRUE(pair.start());
  pair.encoder().SetRates(rates(400'000));
  const bool even = GetParam().type == webrtc::kVideoCodecH264;
  EXPECT_EQ(pair.encoder().GetEncoderInfo().requested_resolution_alignment, even ? 2 : 1);
  const int width = even ? 160 : 161;
  const int height = even ? 120 : 121;
  for (int i = 0; i < 3; ++i) {
    const auto source = movingGradient(161, 121, i);
    ASSERT_EQ(pair.encoder().Encode(frameOf(source, i), nullptr), WEBRTC_VIDEO_CODEC_OK);
    ASSERT_EQ(pair.encoded.frames.size(), static_cast<std::size_t>(i + 1));
    EXPECT_EQ(pair.encoded.frames.back().image._encodedWidth, static_cast<uint32_t>(width));
    EXPECT_EQ(pair.encoded.frames.back().image._encodedHeight, static_cast<uint32_t>(height));
    ASSERT_EQ(pair.decoder().Decode(pair.encoded.frames.back().image, false, 0), WEBRTC_VIDEO_CODEC_OK);
    const webrtc::VideoFrame& out = pair.decoded.frames.back();
    ASSERT_EQ(out.width(), width);
    ASSERT_EQ(out.height(), height);
    auto expected = webrtc::I420Buffer::Create(width, height);
    expected->CropAndScaleFrom(*source, 0, 0, width, height);
    EXPECT_GT(psnr(*expected, *out.video_frame_buffer()->ToI420()), 28.0);
  }
}

// Each case damages a valid stream in its own way; the decoder must refuse
// it and then still decode the next key frame.
TEST_P(VideoCodecTest, DecoderRefusesMalformedInputAndRecoversAtTheNextKeyFrame) {
  CodecPair pair(GetParam());
  ASSERT_TRUE(pair.start());
  pair.encoder().SetRates(rates(600'000));
  for (int i = 0; i < 3; ++i) pair.encoder().Encode(frameOf(movingGradient(320, 240, i), i), nullptr);
  ASSERT_EQ(pair.encoded.frames.size(), 3u);
  const webrtc::EncodedImage& keyFrame = pair.encoded.frames[0].image;
  const std::vector<uint8_t> key(keyFrame.data(), keyFrame.data() + keyFrame.size());
  const webrtc::EncodedImage& deltaFrame = pair.encoded.frames[1].image;
  const std::vector<uint8_t> delta(deltaFrame.data(), deltaFrame.data() + deltaFrame.size());

  std::minstd_rand random(7);
  std::vector<uint8_t> garbage(2000);
  for (uint8_t& byte : garbage) byte = static_cast<uint8_t>(random());
  std::vector<uint8_t> truncatedKey(key.begin(), key.begin() + static_cast<std::ptrdiff_t>(key.size() / 2));
  std::vector<uint8_t> tinyKey(key.begin(), key.begin() + 4);
  std::vector<uint8_t> scrambledKey = key;
  for (std::size_t i = scrambledKey.size() / 4; i < scrambledKey.size(); i += 3) scrambledKey[i] ^= 0xA5;

  struct Malformed {
    const char* what;
    std::vector<uint8_t> bytes;
    VideoFrameType type;
  };
  const std::vector<Malformed> cases = {
      {"empty", {}, VideoFrameType::kVideoFrameKey},
      {"garbage", garbage, VideoFrameType::kVideoFrameKey},
      {"first four bytes of a key frame", tinyKey, VideoFrameType::kVideoFrameKey},
      {"half a key frame", truncatedKey, VideoFrameType::kVideoFrameKey},
      {"delta frame before any key frame", delta, VideoFrameType::kVideoFrameDelta},
  };
  for (const Malformed& bad : cases) {
    SCOPED_TRACE(bad.what);
    auto decoder = webrtc::CreateBuiltinVideoDecoderFactory()->CreateVideoDecoder(GetParam().format);
    CollectingDecodedCallback decoded;
    decoder->RegisterDecodeCompleteCallback(&decoded);
    ASSERT_TRUE(decoder->Configure({}));
    EXPECT_EQ(decoder->Decode(encodedImageOf(bad.bytes, bad.type), false, 0), WEBRTC_VIDEO_CODEC_ERROR);
    EXPECT_TRUE(decoded.frames.empty());
    // A delta frame right after the failure still has nothing to stand on.
    EXPECT_EQ(decoder->Decode(encodedImageOf(delta), false, 0), WEBRTC_VIDEO_CODEC_ERROR);
    EXPECT_EQ(decoder->Decode(encodedImageOf(key, VideoFrameType::kVideoFrameKey), false, 0), WEBRTC_VIDEO_CODEC_OK);
    EXPECT_EQ(decoder->Decode(encodedImageOf(delta), false, 0), WEBRTC_VIDEO_CODEC_OK);
    EXPECT_EQ(decoded.frames.size(), 2u);
  }

  // Damage inside a key frame: whatever the decoder makes of it, it must not
  // crash, and a clean key frame must decode afterwards.
  auto decoder = webrtc::CreateBuiltinVideoDecoderFactory()->CreateVideoDecoder(GetParam().format);
  CollectingDecodedCallback decoded;
  decoder->RegisterDecodeCompleteCallback(&decoded);
  ASSERT_TRUE(decoder->Configure({}));
  decoder->Decode(encodedImageOf(scrambledKey, VideoFrameType::kVideoFrameKey), false, 0);
  for (int round = 0; round < 200; ++round) {
    std::vector<uint8_t> bytes(static_cast<std::size_t>(random() % 3000));
    for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
    // Half the rounds keep a valid start so the parser gets past the header.
    if (round % 2 == 0) std::copy_n(key.begin(), std::min(bytes.size(), key.size() / 8), bytes.begin());
    decoder->Decode(encodedImageOf(bytes, VideoFrameType::kVideoFrameKey), false, 0);
  }
  decoded.frames.clear();
  EXPECT_EQ(decoder->Decode(encodedImageOf(key, VideoFrameType::kVideoFrameKey), false, 0), WEBRTC_VIDEO_CODEC_OK);
  ASSERT_EQ(decoded.frames.size(), 1u);
  EXPECT_EQ(decoded.frames[0].width(), 320);
}

TEST_P(VideoCodecTest, RefusesBadSettingsAndUseBeforeStart) {
  CodecPair pair(GetParam());
  EXPECT_EQ(pair.encoder().Encode(frameOf(movingGradient(64, 64, 0), 0), nullptr), WEBRTC_VIDEO_CODEC_UNINITIALIZED);
  struct BadSettings {
    const char* what;
    void (*spoil)(webrtc::VideoCodec&);
  };
  const BadSettings cases[] = {
      {"zero width", [](webrtc::VideoCodec& c) { c.width = 0; }},
      {"zero height", [](webrtc::VideoCodec& c) { c.height = 0; }},
      {"zero frame rate", [](webrtc::VideoCodec& c) { c.maxFramerate = 0; }},
      {"start above max", [](webrtc::VideoCodec& c) { c.startBitrate = c.maxBitrate + 1; }},
      {"another codec", [](webrtc::VideoCodec& c) { c.codecType = webrtc::kVideoCodecGeneric; }},
  };
  for (const BadSettings& bad : cases) {
    SCOPED_TRACE(bad.what);
    webrtc::VideoCodec codec = pair.settings;
    bad.spoil(codec);
    EXPECT_EQ(pair.encoder().InitEncode(&codec, encoderSettings()), WEBRTC_VIDEO_CODEC_ERR_PARAMETER);
  }
  EXPECT_EQ(pair.encoder().InitEncode(nullptr, encoderSettings()), WEBRTC_VIDEO_CODEC_ERR_PARAMETER);
  auto unconfigured = webrtc::CreateBuiltinVideoDecoderFactory()->CreateVideoDecoder(GetParam().format);
  EXPECT_EQ(unconfigured->Decode(encodedImageOf({1, 2, 3}), false, 0), WEBRTC_VIDEO_CODEC_UNINITIALIZED);
}

INSTANTIATE_TEST_SUITE_P(Codecs, VideoCodecTest, testing::ValuesIn(allCodecs()), caseName);

// Temporal layers: with L1T3 the frames cycle through layers 0 2 1 2, and
// a receiver that drops the top layer (or the top two) still decodes all
// it keeps.
class TemporalLayerTest : public testing::TestWithParam<CodecCase> {};

TEST_P(TemporalLayerTest, DroppingUpperLayersKeepsTheRestDecodable) {
  CodecPair pair(GetParam());
  pair.settings.SetScalabilityMode(webrtc::ScalabilityMode::kL1T3);
  ASSERT_TRUE(pair.start());
  pair.encoder().SetRates(rates(600'000));
  EXPECT_EQ(pair.encoder().GetEncoderInfo().fps_allocation[0].size(), 3u);
  for (int i = 0; i < 24; ++i) pair.encoder().Encode(frameOf(movingGradient(320, 240, i), i), nullptr);
  ASSERT_EQ(pair.encoded.frames.size(), 24u);

  std::vector<int> layers;
  for (const EncodedFrame& frame : pair.encoded.frames) layers.push_back(frame.image.TemporalIndex().value_or(-1));
  EXPECT_EQ(std::vector<int>(layers.begin(), layers.begin() + 8), (std::vector<int>{0, 2, 1, 2, 0, 2, 1, 2}));

  for (int keep : {0, 1}) {
    SCOPED_TRACE(testing::Message() << "keeping layers up to " << keep);
    auto decoder = webrtc::CreateBuiltinVideoDecoderFactory()->CreateVideoDecoder(GetParam().format);
    CollectingDecodedCallback decoded;
    decoder->RegisterDecodeCompleteCallback(&decoded);
    ASSERT_TRUE(decoder->Configure({}));
    std::size_t kept = 0;
    for (const EncodedFrame& frame : pair.encoded.frames) {
      if (frame.image.TemporalIndex().value_or(0) > keep) continue;
      ++kept;
      ASSERT_EQ(decoder->Decode(frame.image, false, 0), WEBRTC_VIDEO_CODEC_OK);
    }
    EXPECT_EQ(decoded.frames.size(), kept);
    const int lastIndex = static_cast<int>(decoded.frames.back().timestamp() / 3000);
    EXPECT_GT(psnr(*movingGradient(320, 240, lastIndex), *decoded.frames.back().video_frame_buffer()->ToI420()), 28.0);
  }
}

std::vector<CodecCase> layeredCodecs() {
  std::vector<CodecCase> cases;
  for (const CodecCase& codec : allCodecs()) {
    if (codec.type != webrtc::kVideoCodecAV1) cases.push_back(codec);
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Codecs, TemporalLayerTest, testing::ValuesIn(layeredCodecs()), caseName);

TEST(VideoCodecFactoryTest, OffersTheFourCodecsInOrder) {
  const auto formats = webrtc::CreateBuiltinVideoEncoderFactory()->GetSupportedFormats();
  std::vector<std::string> names;
  for (const SdpVideoFormat& format : formats) names.push_back(format.name);
  EXPECT_EQ(names, (std::vector<std::string>{"VP8", "VP9", "AV1", "H264"}));
  const auto decoderFormats = webrtc::CreateBuiltinVideoDecoderFactory()->GetSupportedFormats();
  ASSERT_EQ(decoderFormats.size(), 4u);
  EXPECT_EQ(decoderFormats[3].parameters.at("packetization-mode"), "1");
}

TEST(VideoCodecFactoryTest, MatchesFormatsByCodecNotByEveryParameter) {
  auto encoders = webrtc::CreateBuiltinVideoEncoderFactory();
  auto decoders = webrtc::CreateBuiltinVideoDecoderFactory();
  struct Query {
    SdpVideoFormat format;
    bool supported;
  };
  const Query cases[] = {
      {SdpVideoFormat("vp8"), true},
      {SdpVideoFormat("VP9"), true},  // profile 0 when absent
      {SdpVideoFormat("VP9", {{"profile-id", "2"}}), false},
      {SdpVideoFormat("AV1", {{"profile", "0"}, {"level-idx", "5"}, {"tier", "0"}}), true},
      {SdpVideoFormat("H264", {{"profile-level-id", "42e01f"}, {"packetization-mode", "1"}}), true},
      {SdpVideoFormat("H264", {{"profile-level-id", "42001f"}, {"packetization-mode", "1"}}), false},  // baseline
      {SdpVideoFormat("H264", {{"profile-level-id", "42e01f"}}), false},  // mode 0
      {SdpVideoFormat("H265"), false},
  };
  for (const Query& query : cases) {
    SCOPED_TRACE(query.format.ToString());
    EXPECT_EQ(encoders->CreateVideoEncoder(query.format) != nullptr, query.supported);
    EXPECT_EQ(decoders->CreateVideoDecoder(query.format) != nullptr, query.supported);
    EXPECT_EQ(encoders->QueryCodecSupport(query.format, std::nullopt).is_supported, query.supported);
    EXPECT_EQ(decoders->QueryCodecSupport(query.format, false).is_supported, query.supported);
  }
  EXPECT_FALSE(decoders->QueryCodecSupport(SdpVideoFormat("VP8"), true).is_supported);
}

TEST(VideoCodecFactoryTest, AnswersScalabilityModesPerCodec) {
  auto encoders = webrtc::CreateBuiltinVideoEncoderFactory();
  struct Query {
    const char* codec;
    const char* mode;
    bool supported;
  };
  const Query cases[] = {
      {"VP8", "L1T3", true}, {"VP9", "L1T2", true},  {"H264", "L1T3", true}, {"AV1", "L1T1", true},
      {"AV1", "L1T3", false}, {"VP9", "L3T3", false}, {"VP8", "nonsense", false},
  };
  for (const Query& query : cases) {
    SCOPED_TRACE(std::string(query.codec) + " " + query.mode);
    SdpVideoFormat format(query.codec);
    if (format.name == "H264") format.parameters = {{"profile-level-id", "42e01f"}, {"packetization-mode", "1"}};
    EXPECT_EQ(encoders->QueryCodecSupport(format, std::string(query.mode)).is_supported, query.supported);
  }
}

TEST(VideoCodecFactoryTest, EncodersDescribeThemselves) {
  auto encoders = webrtc::CreateBuiltinVideoEncoderFactory();
  for (const SdpVideoFormat& format : encoders->GetSupportedFormats()) {
    const auto info = encoders->CreateVideoEncoder(format)->GetEncoderInfo();
    EXPECT_FALSE(info.is_hardware_accelerated) << format.name;
    EXPECT_NE(info.implementation_name, "unknown") << format.name;
    EXPECT_TRUE(info.scaling_settings.thresholds.has_value()) << format.name;
  }
  auto decoder = webrtc::CreateBuiltinVideoDecoderFactory()->CreateVideoDecoder(SdpVideoFormat("AV1"));
  EXPECT_EQ(decoder->GetDecoderInfo().implementation_name, "dav1d");
}

}  // namespace
