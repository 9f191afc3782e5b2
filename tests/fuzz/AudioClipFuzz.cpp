// The sound decoders (engine::AudioClip::Decode: WAV, and Ogg Vorbis through
// libvorbisfile): any bytes give a clip or nothing with one error line; a
// clip has one or two channels, a positive rate and whole frames. Built
// twice, as fuzz-wav and fuzz-ogg, each seeded with files of its kind.
//
// Every Ogg page carries a checksum, and a page that fails it never reaches
// the decoder: the pages of the input get theirs set again before decoding,
// so that what the fuzzer changes in headers and packets is decoded.
#include <ogg/ogg.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "engine/audio/AudioClip.h"

namespace {

int errors = 0;

void SetPageChecksums(std::vector<std::uint8_t>& bytes) {
  for (std::size_t at = 0; at + 27 <= bytes.size() && std::equal(bytes.begin() + at, bytes.begin() + at + 4, "OggS");) {
    const std::size_t segments = bytes[at + 26];
    if (at + 27 + segments > bytes.size()) return;
    std::size_t body = 0;
    for (std::size_t s = 0; s < segments; ++s) body += bytes[at + 27 + s];
    const std::size_t header = 27 + segments;
    if (at + header + body > bytes.size()) return;
    ogg_page page{bytes.data() + at, static_cast<long>(header), bytes.data() + at + header, static_cast<long>(body)};
    ogg_page_checksum_set(&page);
    at += header + body;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  engine::Log::AddListener([](engine::LogType type, std::string_view) { errors += type == engine::LogType::Error; });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  errors = 0;
  std::vector<std::uint8_t> bytes(data, data + size);
  SetPageChecksums(bytes);
  auto clip = engine::AudioClip::Decode(bytes, "fuzz");
  if (!clip) {
    fuzz::Check(errors == 1, "a refused sound logs one error line");
    return 0;
  }
  fuzz::Check(errors == 0, "a decoded sound logs no error");
  fuzz::Check(clip->channels() == 1 || clip->channels() == 2, "a clip has one or two channels");
  fuzz::Check(clip->frequency() > 0, "a clip has a positive rate");
  fuzz::Check(clip->pcm().size() % clip->channels() == 0, "a clip holds whole frames");
  fuzz::Check(clip->samples() >= 0 && clip->length() >= 0, "a clip's length is not negative");
  return 0;
}
