// Time to encode and decode one 640x360 frame per video codec, to scale a
// frame with our scaler, and to code 20 ms of Opus.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "api/audio_codecs/builtin_audio_decoder_factory.h"
#include "api/audio_codecs/builtin_audio_encoder_factory.h"
#include "api/video_codecs/builtin_video_decoder_factory.h"
#include "api/video_codecs/builtin_video_encoder_factory.h"
#include "codecs/video_codec_test_support.h"

namespace {

using namespace codec_test;

constexpr int kWidth = 640;
constexpr int kHeight = 360;

void encodeDecode(benchmark::State& state, webrtc::VideoCodecType type, webrtc::SdpVideoFormat format) {
  auto encoder = webrtc::CreateBuiltinVideoEncoderFactory()->CreateVideoEncoder(format);
  auto decoder = webrtc::CreateBuiltinVideoDecoderFactory()->CreateVideoDecoder(format);
  CollectingEncodedCallback encoded;
  CollectingDecodedCallback decoded;
  encoder->RegisterEncodeCompleteCallback(&encoded);
  decoder->RegisterDecodeCompleteCallback(&decoded);
  webrtc::VideoCodec codec = codecSettings(type, kWidth, kHeight, 1000);
  if (encoder->InitEncode(&codec, encoderSettings()) != WEBRTC_VIDEO_CODEC_OK || !decoder->Configure({})) {
    state.SkipWithError("codec did not start");
    return;
  }
  encoder->SetRates(rates(1'000'000));
  // A second of distinct frames, cycled, so every frame has motion.
  std::vector<webrtc::VideoFrame> frames;
  for (int i = 0; i < 30; ++i) frames.push_back(frameOf(movingGradient(kWidth, kHeight, i, 4), i));

  std::size_t index = 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    webrtc::VideoFrame frame = frames[index % frames.size()];
    frame.set_rtp_timestamp(static_cast<uint32_t>(3000 * index));
    ++index;
    encoded.frames.clear();
    encoder->Encode(frame, nullptr);
    for (const EncodedFrame& out : encoded.frames) {
      bytes += out.image.size();
      decoder->Decode(out.image, false, 0);
    }
    decoded.frames.clear();
    decoded.qps.clear();
  }
  state.counters["bytes_per_frame"] = benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(index));
  state.counters["fps"] = benchmark::Counter(static_cast<double>(index), benchmark::Counter::kIsRate);
  encoder->Release();
  decoder->Release();
}

BENCHMARK_CAPTURE(encodeDecode, VP8, webrtc::kVideoCodecVP8, webrtc::SdpVideoFormat("VP8"))
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(encodeDecode, VP9, webrtc::kVideoCodecVP9, webrtc::SdpVideoFormat("VP9", {{"profile-id", "0"}}))
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(encodeDecode, AV1, webrtc::kVideoCodecAV1, webrtc::SdpVideoFormat("AV1"))
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(encodeDecode, H264, webrtc::kVideoCodecH264,
                  webrtc::SdpVideoFormat("H264", {{"profile-level-id", "42e01f"}, {"packetization-mode", "1"}}))
    ->Unit(benchmark::kMillisecond)->UseRealTime();

void scaleHalf(benchmark::State& state) {
  const auto source = movingGradient(1280, 720, 0);
  auto target = webrtc::I420Buffer::Create(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    target->ScaleFrom(*source);
    benchmark::DoNotOptimize(target->DataY());
  }
}
BENCHMARK(scaleHalf)->Args({640, 360})->Args({960, 540})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);

void opusEncodeDecode(benchmark::State& state) {
  const webrtc::SdpAudioFormat format("opus", 48000, 2, {{"useinbandfec", "1"}});
  auto encoder = webrtc::CreateBuiltinAudioEncoderFactory()->MakeAudioEncoder(111, format, std::nullopt);
  auto decoder = webrtc::CreateBuiltinAudioDecoderFactory()->MakeAudioDecoder(format, std::nullopt);
  std::vector<int16_t> block(480);
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<int16_t>((i * 37) % 4000 - 2000);
  std::vector<int16_t> out(5760);
  uint32_t timestamp = 0;
  for (auto _ : state) {
    // 20 ms: two 10 ms blocks in, one packet out and back.
    rtc::Buffer packet;
    encoder->Encode(timestamp, block, &packet);
    encoder->Encode(timestamp + 480, block, &packet);
    timestamp += 960;
    webrtc::AudioDecoder::SpeechType type;
    decoder->Decode(packet.data(), packet.size(), 48000, out.size() * sizeof(int16_t), out.data(), &type);
  }
}
BENCHMARK(opusEncodeDecode)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
