#pragma once
// Short video clips made at test time with the ffmpeg program: no media is
// kept in the repository. Tests skip, saying why, where ffmpeg is missing.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace video_test {

inline bool HaveFfmpeg() { return std::system("ffmpeg -hide_banner -version >/dev/null 2>&1") == 0; }

struct ClipSettings {
  double seconds = 1;
  int fps = 10;
  const char* colour = "red";
  bool sound = false;
};

// A VP9 WebM clip of one colour at 64x48; false when ffmpeg failed.
inline bool MakeClip(const std::string& path, const ClipSettings& settings = {}) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::string command = "ffmpeg -v error -y -f lavfi -i color=c=" + std::string(settings.colour) +
                        ":s=64x48:r=" + std::to_string(settings.fps) + ":d=" + std::to_string(settings.seconds);
  if (settings.sound) command += " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=" + std::to_string(settings.seconds);
  command += " -c:v libvpx-vp9 -deadline realtime -pix_fmt yuv420p";
  if (settings.sound) command += " -c:a libopus";
  command += " -f webm '" + path + "' </dev/null";
  return std::system(command.c_str()) == 0;
}

inline std::vector<char> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const std::string& path, const char* data, std::size_t size) {
  std::ofstream(path, std::ios::binary).write(data, static_cast<std::streamsize>(size));
}

}  // namespace video_test
