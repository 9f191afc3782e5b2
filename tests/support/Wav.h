#pragma once
// WAV files as a recorder writes them, for the sound tests: RIFF, "fmt ",
// maybe other chunks, "data".
#include <cstdint>
#include <vector>

#include "engine/core/ByteOrder.h"

namespace testing_support {

using WavBytes = std::vector<std::uint8_t>;

inline void Put32(WavBytes& b, std::uint32_t v) { engine::AppendLittle(b, v); }
inline void Put16(WavBytes& b, std::uint16_t v) { engine::AppendLittle(b, v); }
inline void PutTag(WavBytes& b, const char* tag) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(tag[i]));
}

struct WavFormat {
  std::uint16_t format = 1;
  std::uint16_t channels = 1;
  std::uint32_t rate = 8000;
  std::uint16_t bits = 16;
  WavBytes data = {};
  bool extensible = false;
  bool oddChunkBeforeData = false;  // a 3-byte chunk with its pad byte
  bool withData = true;
};

// A WAV file as a recorder writes it: RIFF, "fmt ", maybe other chunks, "data".
inline WavBytes Wav(const WavFormat& s) {
  WavBytes body;
  PutTag(body, "WAVE");
  PutTag(body, "fmt ");
  Put32(body, s.extensible ? 40 : 16);
  Put16(body, s.extensible ? 0xFFFE : s.format);
  Put16(body, s.channels);
  Put32(body, s.rate);
  Put32(body, s.rate * s.channels * s.bits / 8);
  Put16(body, static_cast<std::uint16_t>(s.channels * s.bits / 8));
  Put16(body, s.bits);
  if (s.extensible) {
    Put16(body, 22);
    Put16(body, s.bits);
    Put32(body, 0);
    Put16(body, s.format);  // the sub-format's first two bytes
    for (int i = 0; i < 14; ++i) body.push_back(0);
  }
  if (s.oddChunkBeforeData) {
    PutTag(body, "note");
    Put32(body, 3);
    body.insert(body.end(), {'a', 'b', 'c', 0});
  }
  if (s.withData) {
    PutTag(body, "data");
    Put32(body, static_cast<std::uint32_t>(s.data.size()));
    body.insert(body.end(), s.data.begin(), s.data.end());
  }
  WavBytes file;
  PutTag(file, "RIFF");
  Put32(file, static_cast<std::uint32_t>(body.size()));
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

inline WavBytes Pcm16(const std::vector<std::int16_t>& samples) {
  WavBytes b;
  for (std::int16_t s : samples) Put16(b, static_cast<std::uint16_t>(s));
  return b;
}

}  // namespace testing_support
