// Decoding a 720p VP9 clip into a texture, as the video player does it on
// its worker (demux, decode, convert to RGBA) plus the texture's upload on
// an EGL device, against the ffmpeg program decoding the same file to
// nothing (`ffmpeg -f null`), the limit: its own measure of the decode
// (`-benchmark`'s rtime), so that starting the program is not counted. The clip, 150 frames of a moving
// test pattern at 30 fps, is made once with ffmpeg in the temporary folder.
// Each benchmark reports frames a second; the player's reports its time
// over ffmpeg's as "vs_ffmpeg".
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "BareGl.h"
#include "engine/platform/egl/EglContext.h"
#include "engine/video/VideoDecoder.h"
#include "engine/video/VideoTexture.h"

namespace {

constexpr int kFrames = 150;

struct Clip {
  std::string path = (std::filesystem::temp_directory_path() / "holmfast-bench-720p.webm").string();
  std::shared_ptr<const std::vector<std::uint8_t>> bytes;
  double ffmpegSeconds = 0;  // one decode by the ffmpeg program, the best of three

  static Clip& Get() {
    static Clip clip;
    return clip;
  }
  Clip() {
    if (!std::filesystem::exists(path)) {
      const std::string make = "ffmpeg -v error -y -f lavfi -i testsrc2=s=1280x720:r=30:d=5 -c:v libvpx-vp9 -b:v 2M "
                               "-deadline realtime -cpu-used 8 -row-mt 1 -pix_fmt yuv420p '" + path + "' </dev/null";
      if (std::system(make.c_str()) != 0) return;
    }
    std::ifstream in(path, std::ios::binary);
    bytes = std::make_shared<const std::vector<std::uint8_t>>(std::istreambuf_iterator<char>(in),
                                                              std::istreambuf_iterator<char>());
  }
};

// The seconds ffmpeg says it spent, from its "bench: ... rtime=0.091s" line; 0 on a failure.
double FfmpegDecodeSeconds(const std::string& path) {
  const std::string command =
      "ffmpeg -hide_banner -nostats -benchmark -threads 0 -i '" + path + "' -f null - </dev/null 2>&1";
  FILE* out = popen(command.c_str(), "r");
  if (!out) return 0;
  std::string text;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, out)) text += buffer;
  if (pclose(out) != 0) return 0;
  const auto at = text.find("rtime=");
  return at == std::string::npos ? 0 : std::atof(text.c_str() + at + 6);
}

void BM_FfmpegDecodeToNull(benchmark::State& state) {
  auto& clip = Clip::Get();
  if (!clip.bytes) return state.SkipWithError("ffmpeg could not make the clip");
  for (auto _ : state) {
    const double seconds = FfmpegDecodeSeconds(clip.path);
    if (seconds <= 0) return state.SkipWithError("ffmpeg failed");
    state.SetIterationTime(seconds);
    if (clip.ffmpegSeconds == 0 || seconds < clip.ffmpegSeconds) clip.ffmpegSeconds = seconds;
  }
  state.counters["fps"] = benchmark::Counter(kFrames * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_PlayerDecodeToTexture(benchmark::State& state) {
  auto& clip = Clip::Get();
  if (!clip.bytes) return state.SkipWithError("ffmpeg could not make the clip");
  bench::DefaultRasteriserThreads();
  std::string error;
  auto context = engine::EglContext::Create(engine::GlApi::Desktop33, 16, 16, error);
  std::shared_ptr<engine::GlDevice> device = context ? context->CreateDevice() : nullptr;
  double best = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto decoder = engine::VideoDecoder::Open(clip.bytes, error);
    if (!decoder) return state.SkipWithError(error.c_str());
    engine::VideoTexture texture(decoder->width(), decoder->height());
    engine::VideoFrame frame;
    int frames = 0;
    while (decoder->Next(frame, error) == engine::VideoDecoder::Result::Frame) {
      texture.Swap(frame);
      if (device) texture.DeviceTexture(*device);
      ++frames;
    }
    if (device) device->Finish();
    if (frames != kFrames) return state.SkipWithError("the clip did not decode whole");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    if (best == 0 || seconds < best) best = seconds;
  }
  state.counters["fps"] = benchmark::Counter(kFrames * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["uploads"] = device ? 1 : 0;  // 0: no EGL, decoding only
  if (clip.ffmpegSeconds > 0) state.counters["vs_ffmpeg"] = best / clip.ffmpegSeconds;
}

}  // namespace

BENCHMARK(BM_FfmpegDecodeToNull)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PlayerDecodeToTexture)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
