// Opus behind the audio codec factories: SDP parameters, round trips,
// DTX, FEC and concealment, and malformed packets.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "api/audio_codecs/builtin_audio_decoder_factory.h"
#include "api/audio_codecs/builtin_audio_encoder_factory.h"
#include "api/audio_codecs/opus/audio_decoder_opus.h"
#include "api/audio_codecs/opus/audio_encoder_opus.h"
#include "system_wrappers/include/field_trial.h"

namespace {

using webrtc::AudioDecoder;
using webrtc::AudioEncoder;
using webrtc::AudioEncoderOpusConfig;
using webrtc::SdpAudioFormat;

constexpr int kRate = 48000;
constexpr std::size_t kBlock = kRate / 100;  // samples per channel in 10 ms

SdpAudioFormat opus(SdpAudioFormat::Parameters parameters = {}) {
  return SdpAudioFormat("opus", kRate, 2, std::move(parameters));
}

// `channels` interleaved tones, channel c at `hz` * (c + 1), with a slow
// loudness swell like syllables when `speechLike`.
std::vector<int16_t> tone(std::size_t samplesPerChannel, std::size_t channels, double hz, bool speechLike = false) {
  std::vector<int16_t> samples(samplesPerChannel * channels);
  for (std::size_t i = 0; i < samplesPerChannel; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double envelope = speechLike ? 0.55 + 0.45 * std::sin(2 * std::numbers::pi * 4 * t) : 1.0;
    for (std::size_t c = 0; c < channels; ++c) {
      samples[i * channels + c] = static_cast<int16_t>(
          9000 * envelope * std::sin(2 * std::numbers::pi * hz * static_cast<double>(c + 1) * t));
    }
  }
  return samples;
}

// Best normalised cross-correlation of one channel of `decoded` against
// `original` over lags 0..maxLag (the codec delays its output).
double bestCorrelation(const std::vector<int16_t>& original, const std::vector<int16_t>& decoded, std::size_t channels,
                       std::size_t channel, std::size_t maxLag = 1200) {
  double best = 0.0;
  const std::size_t frames = std::min(original.size(), decoded.size()) / channels;
  for (std::size_t lag = 0; lag <= maxLag && lag < frames / 2; ++lag) {
    double cross = 0.0;
    double energyA = 0.0;
    double energyB = 0.0;
    for (std::size_t i = 0; i + lag < frames; ++i) {
      const double a = original[i * channels + channel];
      const double b = decoded[(i + lag) * channels + channel];
      cross += a * b;
      energyA += a * a;
      energyB += b * b;
    }
    if (energyA > 0 && energyB > 0) best = std::max(best, cross / std::sqrt(energyA * energyB));
  }
  return best;
}

double energy(const std::vector<int16_t>& samples) {
  double sum = 0.0;
  for (int16_t s : samples) sum += static_cast<double>(s) * s;
  return samples.empty() ? 0.0 : sum / static_cast<double>(samples.size());
}

struct Packet {
  std::vector<uint8_t> bytes;
  AudioEncoder::EncodedInfo info;
};

// Encodes `audio` 10 ms at a time; keeps the packets that have bytes.
std::vector<Packet> encodeAll(AudioEncoder& encoder, const std::vector<int16_t>& audio) {
  std::vector<Packet> packets;
  const std::size_t block = kBlock * encoder.NumChannels();
  uint32_t timestamp = 0;
  for (std::size_t offset = 0; offset + block <= audio.size(); offset += block) {
    rtc::Buffer out;
    const auto info = encoder.Encode(timestamp, rtc::ArrayView<const int16_t>(audio.data() + offset, block), &out);
    timestamp += static_cast<uint32_t>(kBlock);
    EXPECT_EQ(out.size(), info.encoded_bytes);
    if (info.encoded_bytes > 0) packets.push_back({std::vector<uint8_t>(out.begin(), out.end()), info});
  }
  return packets;
}

TEST(OpusSdpTest, FormatParametersBecomeEncoderSettings) {
  struct Case {
    const char* what;
    SdpAudioFormat::Parameters parameters;
    std::size_t channels;
    int bitrate;
    int frameMs;
    bool fec;
    bool dtx;
    int dred;
  };
  const Case cases[] = {
      {"defaults", {}, 1, 32000, 20, false, false, 0},
      {"stereo", {{"stereo", "1"}}, 2, 64000, 20, false, false, 0},
      {"stereo off", {{"stereo", "0"}}, 1, 32000, 20, false, false, 0},
      {"fec", {{"useinbandfec", "1"}}, 1, 32000, 20, true, false, 0},
      {"dtx", {{"usedtx", "1"}}, 1, 32000, 20, false, true, 0},
      {"fec and dtx off", {{"useinbandfec", "0"}, {"usedtx", "0"}}, 1, 32000, 20, false, false, 0},
      {"average bitrate", {{"maxaveragebitrate", "20000"}}, 1, 20000, 20, false, false, 0},
      {"average bitrate too low", {{"maxaveragebitrate", "1000"}}, 1, 6000, 20, false, false, 0},
      {"average bitrate too high", {{"maxaveragebitrate", "900000"}}, 1, 510000, 20, false, false, 0},
      {"average bitrate not a number", {{"maxaveragebitrate", "fast"}}, 1, 32000, 20, false, false, 0},
      {"narrow playback", {{"maxplaybackrate", "16000"}}, 1, 20000, 20, false, false, 0},
      {"ptime 10", {{"ptime", "10"}}, 1, 32000, 10, false, false, 0},
      {"ptime 30 rounds up", {{"ptime", "30"}}, 1, 32000, 40, false, false, 0},
      {"ptime beyond the longest", {{"ptime", "500"}}, 1, 32000, 120, false, false, 0},
      {"dred", {{"dred", "100"}}, 1, 32000, 20, false, false, 100},
      {"dred clamped", {{"dred", "250"}}, 1, 32000, 20, false, false, 100},
      {"dred negative", {{"dred", "-3"}}, 1, 32000, 20, false, false, 0},
      {"dred not a number", {{"dred", "lots"}}, 1, 32000, 20, false, false, 0},
      {"all of the call's settings",
       {{"useinbandfec", "1"}, {"usedtx", "1"}, {"maxaveragebitrate", "64000"}, {"dred", "100"}, {"stereo", "0"}},
       1, 64000, 20, true, true, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto config = webrtc::AudioEncoderOpus::SdpToConfig(opus(c.parameters));
    ASSERT_TRUE(config.has_value());
    EXPECT_EQ(config->num_channels, c.channels);
    EXPECT_EQ(config->bitrate_bps, c.bitrate);
    EXPECT_EQ(config->frame_size_ms, c.frameMs);
    EXPECT_EQ(config->fec_enabled, c.fec);
    EXPECT_EQ(config->dtx_enabled, c.dtx);
    EXPECT_EQ(config->dred, c.dred);
    if (c.dred > 0) {
      EXPECT_EQ(config->dred_bitrate_bps, c.bitrate);
      EXPECT_EQ(config->dred_min_bitrate_bps, std::min(48000, c.bitrate));
    }
    EXPECT_TRUE(config->IsOk());
    // Whatever the parameters, an encoder comes out of them.
    EXPECT_NE(webrtc::AudioEncoderOpus::MakeAudioEncoder(*config, 111), nullptr);
  }
}

TEST(OpusSdpTest, DredFloorFollowsTheFieldTrial) {
  struct Case {
    const char* trial;
    int floor;
  };
  const Case cases[] = {
      {"", 48000},
      {"WebRTC-TOVIMO-DREDMinBitrate/Enabled,40000/", 40000},
      {"WebRTC-TOVIMO-DREDMinBitrate/Enabled,x/", 48000},
      {"WebRTC-TOVIMO-DREDMinBitrate/Disabled,40000/", 48000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trial);
    webrtc::field_trial::InitFieldTrialsFromString(c.trial);
    const auto config = webrtc::AudioEncoderOpus::SdpToConfig(opus({{"dred", "50"}, {"maxaveragebitrate", "64000"}}));
    ASSERT_TRUE(config.has_value());
    EXPECT_EQ(config->dred_min_bitrate_bps, c.floor);
  }
  webrtc::field_trial::InitFieldTrialsFromString("");
}

TEST(OpusSdpTest, OnlyOpusAt48kHzStereoIsTaken) {
  EXPECT_TRUE(webrtc::AudioEncoderOpus::SdpToConfig(SdpAudioFormat("OPUS", kRate, 2)).has_value());
  EXPECT_FALSE(webrtc::AudioEncoderOpus::SdpToConfig(SdpAudioFormat("opus", 16000, 2)).has_value());
  EXPECT_FALSE(webrtc::AudioEncoderOpus::SdpToConfig(SdpAudioFormat("opus", kRate, 1)).has_value());
  EXPECT_FALSE(webrtc::AudioEncoderOpus::SdpToConfig(SdpAudioFormat("PCMU", 8000, 1)).has_value());
  EXPECT_FALSE(webrtc::AudioDecoderOpus::SdpToConfig(SdpAudioFormat("PCMU", 8000, 1)).has_value());

  struct Case {
    const char* stereo;
    int channels;
  };
  for (const Case& c : {Case{nullptr, 1}, Case{"0", 1}, Case{"1", 2}, Case{"yes", 1}}) {
    SdpAudioFormat::Parameters parameters;
    if (c.stereo) parameters["stereo"] = c.stereo;
    const auto config = webrtc::AudioDecoderOpus::SdpToConfig(opus(parameters));
    ASSERT_TRUE(config.has_value());
    EXPECT_EQ(config->num_channels, c.channels);
  }
}

TEST(OpusSdpTest, FactoriesOfferOpusAndNothingElse) {
  auto encoders = webrtc::CreateBuiltinAudioEncoderFactory();
  auto decoders = webrtc::CreateBuiltinAudioDecoderFactory();
  const auto specs = encoders->GetSupportedEncoders();
  ASSERT_EQ(specs.size(), 1u);
  EXPECT_EQ(specs[0].format.name, "opus");
  EXPECT_EQ(specs[0].format.clockrate_hz, kRate);
  EXPECT_EQ(specs[0].format.num_channels, 2u);
  EXPECT_EQ(decoders->GetSupportedDecoders().size(), 1u);

  const auto info = encoders->QueryAudioEncoder(opus({{"stereo", "1"}}));
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->num_channels, 2u);
  EXPECT_TRUE(info->IsValid());
  EXPECT_FALSE(encoders->QueryAudioEncoder(SdpAudioFormat("G722", 8000, 1)).has_value());

  auto encoder = encoders->MakeAudioEncoder(111, opus({{"stereo", "1"}, {"usedtx", "1"}}), std::nullopt);
  ASSERT_NE(encoder, nullptr);
  EXPECT_EQ(encoder->SampleRateHz(), kRate);
  EXPECT_EQ(encoder->RtpTimestampRateHz(), kRate);
  EXPECT_EQ(encoder->NumChannels(), 2u);
  EXPECT_TRUE(encoder->GetDtx());
  EXPECT_EQ(encoders->MakeAudioEncoder(0, SdpAudioFormat("PCMU", 8000, 1), std::nullopt), nullptr);
  EXPECT_TRUE(decoders->IsSupportedDecoder(opus()));
  EXPECT_FALSE(decoders->IsSupportedDecoder(SdpAudioFormat("PCMU", 8000, 1)));
  auto decoder = decoders->MakeAudioDecoder(opus({{"stereo", "1"}}), webrtc::AudioCodecPairId::Create());
  ASSERT_NE(decoder, nullptr);
  EXPECT_EQ(decoder->Channels(), 2u);
  EXPECT_EQ(decoder->SampleRateHz(), kRate);
}

struct RoundTripCase {
  const char* name;
  std::size_t channels;
  int frameMs;
};

class OpusRoundTripTest : public testing::TestWithParam<RoundTripCase> {};

TEST_P(OpusRoundTripTest, SineComesBackAsTheSameSine) {
  SdpAudioFormat::Parameters parameters = {{"ptime", std::to_string(GetParam().frameMs)}};
  if (GetParam().channels == 2) parameters["stereo"] = "1";
  auto encoder = webrtc::CreateBuiltinAudioEncoderFactory()->MakeAudioEncoder(111, opus(parameters), std::nullopt);
  auto decoder = webrtc::CreateBuiltinAudioDecoderFactory()->MakeAudioDecoder(opus(parameters), std::nullopt);
  ASSERT_NE(encoder, nullptr);
  ASSERT_NE(decoder, nullptr);
  EXPECT_EQ(encoder->Num10MsFramesInNextPacket(), static_cast<std::size_t>(GetParam().frameMs / 10));

  const std::size_t channels = GetParam().channels;
  const std::vector<int16_t> original = tone(kRate, channels, 440.0);
  const std::vector<Packet> packets = encodeAll(*encoder, original);
  ASSERT_EQ(packets.size(), static_cast<std::size_t>(1000 / GetParam().frameMs));

  std::vector<int16_t> decoded;
  std::vector<int16_t> out(5760 * 2);
  uint32_t expectedTimestamp = 0;
  for (const Packet& packet : packets) {
    EXPECT_EQ(packet.info.encoded_timestamp, expectedTimestamp);
    EXPECT_EQ(packet.info.encoder_type, AudioEncoder::CodecType::kOpus);
    EXPECT_EQ(packet.info.payload_type, 111);
    expectedTimestamp += static_cast<uint32_t>(GetParam().frameMs * 48);
    EXPECT_EQ(decoder->PacketDuration(packet.bytes.data(), packet.bytes.size()), GetParam().frameMs * 48);
    AudioDecoder::SpeechType type = AudioDecoder::kComfortNoise;
    const int samples = decoder->Decode(packet.bytes.data(), packet.bytes.size(), kRate, out.size() * sizeof(int16_t),
                                        out.data(), &type);
    ASSERT_EQ(samples, GetParam().frameMs * 48 * static_cast<int>(channels));
    EXPECT_EQ(type, AudioDecoder::kSpeech);
    decoded.insert(decoded.end(), out.begin(), out.begin() + samples);
  }
  for (std::size_t channel = 0; channel < channels; ++channel) {
    EXPECT_GT(bestCorrelation(original, decoded, channels, channel), 0.9) << "channel " << channel;
  }
  const double ratio = energy(decoded) / energy(original);
  EXPECT_GT(ratio, 0.5);
  EXPECT_LT(ratio, 2.0);
}

INSTANTIATE_TEST_SUITE_P(Opus, OpusRoundTripTest,
                         testing::Values(RoundTripCase{"Mono10ms", 1, 10}, RoundTripCase{"Mono20ms", 1, 20},
                                         RoundTripCase{"Stereo10ms", 2, 10}, RoundTripCase{"Stereo20ms", 2, 20}),
                         [](const testing::TestParamInfo<RoundTripCase>& info) { return info.param.name; });

TEST(OpusTest, DtxStopsSendingInSilence) {
  for (const bool dtx : {false, true}) {
    SCOPED_TRACE(dtx ? "with DTX" : "without DTX");
    auto encoder = webrtc::CreateBuiltinAudioEncoderFactory()->MakeAudioEncoder(
        111, opus({{"usedtx", dtx ? "1" : "0"}}), std::nullopt);
    ASSERT_NE(encoder, nullptr);
    const std::vector<int16_t> silence(kBlock * 100, 0);
    int empty = 0;
    int sent = 0;
    int speech = 0;
    uint32_t timestamp = 0;
    for (std::size_t offset = 0; offset < silence.size(); offset += kBlock) {
      rtc::Buffer out;
      const auto info = encoder->Encode(timestamp, rtc::ArrayView<const int16_t>(silence.data() + offset, kBlock), &out);
      timestamp += kBlock;
      if (encoder->Num10MsFramesInNextPacket() == 2 && offset % (2 * kBlock) == 0) continue;  // mid-packet
      EXPECT_EQ(out.size(), info.encoded_bytes);
      if (info.encoded_bytes == 0) {
        ++empty;
      } else {
        ++sent;
      }
      if (info.speech) ++speech;
    }
    if (dtx) {
      // Opus needs about 200 ms of silence before it goes quiet.
      EXPECT_GT(empty, 35);  // of 50 packets
      EXPECT_LE(speech, 12);
    } else {
      EXPECT_EQ(empty, 0);
      EXPECT_EQ(sent, 50);
    }
  }
}

TEST(OpusTest, FecRebuildsALostPacketBetterThanConcealment) {
  auto encoder = webrtc::CreateBuiltinAudioEncoderFactory()->MakeAudioEncoder(
      111, opus({{"useinbandfec", "1"}, {"maxaveragebitrate", "24000"}}), std::nullopt);
  auto decoder = webrtc::CreateBuiltinAudioDecoderFactory()->MakeAudioDecoder(opus(), std::nullopt);
  ASSERT_NE(encoder, nullptr);
  ASSERT_NE(decoder, nullptr);
  EXPECT_TRUE(decoder->HasDecodePlc());
  encoder->OnReceivedUplinkPacketLossFraction(0.2f);  // Opus only codes FEC when it expects loss
  const std::vector<int16_t> original = tone(kRate, 1, 220.0, true);
  const std::vector<Packet> packets = encodeAll(*encoder, original);
  ASSERT_EQ(packets.size(), 50u);

  int withFec = 0;
  for (const Packet& packet : packets) withFec += decoder->PacketHasFec(packet.bytes.data(), packet.bytes.size()) ? 1 : 0;
  EXPECT_GT(withFec, 25);

  // Lose packet 30: decode up to 29, then rebuild 30 from 31's redundancy
  // on one decoder and conceal it on another.
  auto twin = webrtc::CreateBuiltinAudioDecoderFactory()->MakeAudioDecoder(opus(), std::nullopt);
  std::vector<int16_t> out(5760);
  AudioDecoder::SpeechType type;
  std::vector<int16_t> history;
  for (int i = 0; i < 30; ++i) {
    const int samples = decoder->Decode(packets[i].bytes.data(), packets[i].bytes.size(), kRate, out.size() * 2,
                                        out.data(), &type);
    ASSERT_EQ(samples, 960);
    ASSERT_EQ(twin->Decode(packets[i].bytes.data(), packets[i].bytes.size(), kRate, out.size() * 2, out.data(), &type),
              960);
    history.insert(history.end(), out.begin(), out.begin() + samples);
  }
  const Packet& next = packets[31];
  ASSERT_TRUE(decoder->PacketHasFec(next.bytes.data(), next.bytes.size()));
  EXPECT_EQ(decoder->PacketDurationRedundant(next.bytes.data(), next.bytes.size()), 960);
  std::vector<int16_t> rebuilt(960);
  ASSERT_EQ(decoder->DecodeRedundant(next.bytes.data(), next.bytes.size(), kRate, rebuilt.size() * 2, rebuilt.data(),
                                     &type),
            960);
  std::vector<int16_t> concealed(960);
  std::size_t concealedSamples = 0;
  while (concealedSamples < 960) {
    const std::size_t n = twin->DecodePlc(1, concealed.data() + concealedSamples);
    ASSERT_EQ(n, kBlock);
    concealedSamples += n;
  }
  // Compare both with what the decoder would have played: the original,
  // delayed like the rest of the decoded history.
  std::vector<int16_t> clean(5760);
  auto reference = webrtc::CreateBuiltinAudioDecoderFactory()->MakeAudioDecoder(opus(), std::nullopt);
  std::vector<int16_t> expected;
  for (int i = 0; i <= 30; ++i) {
    const int samples = reference->Decode(packets[i].bytes.data(), packets[i].bytes.size(), kRate, clean.size() * 2,
                                          clean.data(), &type);
    if (i == 30) expected.assign(clean.begin(), clean.begin() + samples);
  }
  auto correlation = [](const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
    double cross = 0, ea = 0, eb = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
      cross += static_cast<double>(a[i]) * b[i];
      ea += static_cast<double>(a[i]) * a[i];
      eb += static_cast<double>(b[i]) * b[i];
    }
    return ea > 0 && eb > 0 ? cross / std::sqrt(ea * eb) : 0.0;
  };
  const double fec = correlation(expected, rebuilt);
  const double plc = correlation(expected, concealed);
  EXPECT_GT(fec, 0.8) << "plc " << plc;
  EXPECT_GT(fec, plc);
  // Decoding goes on with the packet after the loss.
  EXPECT_EQ(decoder->Decode(next.bytes.data(), next.bytes.size(), kRate, out.size() * 2, out.data(), &type), 960);
}

TEST(OpusTest, LowerTargetGivesSmallerPackets) {
  auto encoder = webrtc::CreateBuiltinAudioEncoderFactory()->MakeAudioEncoder(
      111, opus({{"maxaveragebitrate", "64000"}}), std::nullopt);
  ASSERT_NE(encoder, nullptr);
  const std::vector<int16_t> audio = tone(kRate, 1, 330.0, true);
  auto bytesOf = [&]() {
    std::size_t total = 0;
    for (const Packet& packet : encodeAll(*encoder, audio)) total += packet.bytes.size();
    return total;
  };
  EXPECT_EQ(encoder->GetTargetBitrate(), 64000);
  const std::size_t high = bytesOf();
  encoder->OnReceivedUplinkBandwidth(12000, std::nullopt);
  EXPECT_EQ(encoder->GetTargetBitrate(), 12000);
  const std::size_t low = bytesOf();
  EXPECT_LT(low * 3, high) << "high " << high << " low " << low;
  encoder->OnReceivedTargetAudioBitrate(1000);  // below what Opus can do
  EXPECT_EQ(encoder->GetTargetBitrate(), AudioEncoderOpusConfig::kMinBitrateBps);
}

TEST(OpusTest, WrongLengthInputIsRefusedWithoutOutput) {
  auto encoder = webrtc::CreateBuiltinAudioEncoderFactory()->MakeAudioEncoder(111, opus(), std::nullopt);
  const std::vector<int16_t> tooShort(kBlock - 1, 100);
  rtc::Buffer out;
  const auto info = encoder->Encode(0, tooShort, &out);
  EXPECT_EQ(info.encoded_bytes, 0u);
  EXPECT_TRUE(out.empty());
}

TEST(OpusTest, MalformedPacketsAreRefused) {
  auto decoder = webrtc::CreateBuiltinAudioDecoderFactory()->MakeAudioDecoder(opus({{"stereo", "1"}}), std::nullopt);
  auto encoder = webrtc::CreateBuiltinAudioEncoderFactory()->MakeAudioEncoder(111, opus({{"stereo", "1"}}), std::nullopt);
  const std::vector<Packet> packets = encodeAll(*encoder, tone(kBlock * 4, 2, 440.0));
  ASSERT_EQ(packets.size(), 2u);
  const std::vector<uint8_t>& good = packets[0].bytes;

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::size_t room;  // bytes of output space
  };
  const Case cases[] = {
      {"empty", {}, 11520 * 2},
      {"code 3 with no frames", {0x03, 0x00}, 11520 * 2},
      {"code 3 with 49 frames", {0x03, 49}, 11520 * 2},
      {"code 2 frame longer than the packet", {0x02, 0xfb, 0x01, 0x02}, 11520 * 2},
      {"code 1 with an odd payload", {0x01, 0x01, 0x02, 0x03}, 11520 * 2},
      {"valid packet, too little room", good, 100},
  };
  std::vector<int16_t> out(11520);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AudioDecoder::SpeechType type;
    EXPECT_EQ(decoder->Decode(c.bytes.data(), c.bytes.size(), kRate, c.room, out.data(), &type), -1);
  }
  AudioDecoder::SpeechType type;
  EXPECT_EQ(decoder->Decode(good.data(), good.size(), 16000, out.size() * 2, out.data(), &type), -1) << "wrong rate";

  // Random bytes: refused or decoded, never written past the room given.
  std::minstd_rand random(3);
  for (int round = 0; round < 500; ++round) {
    std::vector<uint8_t> bytes(1 + random() % 400);
    for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
    const int samples = decoder->Decode(bytes.data(), bytes.size(), kRate, out.size() * 2, out.data(), &type);
    EXPECT_LE(samples, static_cast<int>(out.size()));
  }
  decoder->Reset();
  EXPECT_EQ(decoder->Decode(good.data(), good.size(), kRate, out.size() * 2, out.data(), &type), 960 * 2);
}

}  // namespace
