/*
 * Turns the bytes of a WAV file or an Ogg Vorbis stream into interleaved 16-bit samples and hands
 * them to the sound device on demand. Decode looks at the leading tags and picks the chunk reader
 * or the libvorbisfile wrapper; both report trouble by throwing DecodeError, which Decode turns
 * into nullptr and a message. The finished clip keeps its samples and creates its device buffer
 * lazily, freeing it in the destructor.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <stdexcept>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioLibraries.h"
#include "engine/core/ByteOrder.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// Stays inside this translation unit: AudioClip::Decode catches it, so callers see a message
// instead of an exception. Other exceptions, such as a failed allocation, pass through.
struct DecodeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Neither U32 nor U16 checks bounds; the caller must have made sure that the bytes are there.
std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) {
  return LoadLittle<std::uint32_t>(b.data() + at);
}
std::uint16_t U16(std::span<const std::uint8_t> b, std::size_t at) {
  return LoadLittle<std::uint16_t>(b.data() + at);
}
// Checks the length first, so a file too short for the tag simply does not match.
bool Tag(std::span<const std::uint8_t> b, std::size_t at, const char* tag) {
  return b.size() >= at + 4 && std::memcmp(b.data() + at, tag, 4) == 0;
}

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// Scans all chunks before converting anything, so the format chunk may come before or after the
// data. If a chunk kind is repeated, the last one counts.
std::shared_ptr<AudioClip> DecodeWav(std::span<const std::uint8_t> b, std::string name) {
  int channels = 0, rate = 0, bits = 0;
  std::span<const std::uint8_t> data;
  // Tells an empty data chunk, which gives a clip of no samples, from a missing one, which is an
  // error.
  bool haveData = false;
  // Chunks: a tag, a length, the body padded to an even length.
  for (std::size_t at = 12; at + 8 <= b.size();) {
    std::uint32_t size = U32(b, at + 4);
    std::size_t body = at + 8;
    // Compares with the bytes left rather than adding to the offset, so a huge length cannot wrap
    // around. The loop condition guarantees that body is at most b.size().
    if (size > b.size() - body) throw DecodeError("a chunk runs past the end of the file");
    if (Tag(b, at, "fmt ")) {
      // Sixteen bytes cover the basic fields read below, the last of which is the bit depth at
      // offsets 14 and 15.
      if (size < 16) throw DecodeError("the format chunk is too short");
      std::uint16_t format = U16(b, body);
      // The extensible form names its real format in the first two bytes of its sub-format.
      if (format == kFormatExtensible && size >= 26) format = U16(b, body + 24);
      if (format != kFormatPcm) throw DecodeError("not PCM (format " + std::to_string(format) + ")");
      channels = U16(b, body + 2);
      // A rate above INT_MAX turns negative here and is rejected with zero after the scan.
      rate = static_cast<int>(U32(b, body + 4));
      bits = U16(b, body + 14);
    } else if (Tag(b, at, "data")) {
      data = b.subspan(body, size);
      haveData = true;
    }
    // An odd length is followed by one pad byte: a body at 20 with length 5 puts the next chunk at
    // 26.
    at = body + size + (size & 1);
  }
  if (channels == 0) throw DecodeError("no format chunk");
  if (!haveData) throw DecodeError("no data chunk");
  if (channels != 1 && channels != 2) throw DecodeError(std::to_string(channels) + " channels (1 or 2 play)");
  if (bits != 8 && bits != 16) throw DecodeError(std::to_string(bits) + "-bit samples (8 or 16 play)");
  if (rate <= 0) throw DecodeError("no sample rate");

  std::vector<std::int16_t> pcm;
  std::size_t frameBytes = static_cast<std::size_t>(channels) * (bits / 8);
  // Dividing first drops an incomplete last frame: 10 bytes of 16-bit stereo are 2 frames of 4
  // bytes, so 4 samples.
  std::size_t count = data.size() / frameBytes * channels;
  pcm.reserve(count);
  // Centring 8-bit samples on 128 and scaling by 256 maps 0 to -32768, 128 to 0 and 255 to 32512.
  for (std::size_t i = 0; i < count; ++i)
    if (bits == 8)
      pcm.push_back(static_cast<std::int16_t>((data[i] - 128) * 256));  // 8-bit samples are unsigned
    else
      pcm.push_back(static_cast<std::int16_t>(U16(data, i * 2)));
  return std::make_shared<AudioClip>(std::move(name), channels, rate, std::move(pcm));
}

// The clip's bytes as the decoder's stream: read in order, never seeked, so
// that the decoder takes them as they come and reads no further than once.
struct MemoryStream {
  std::span<const std::uint8_t> bytes;
  std::size_t at = 0;

  // Has the signature of fread, as ov_callbacks requires. At the end of the bytes it copies
  // nothing and returns 0, which the decoder takes as the end of the stream.
  static std::size_t Read(void* out, std::size_t size, std::size_t count, void* self) {
    auto& stream = *static_cast<MemoryStream*>(self);
    const std::size_t wanted = size * count;
    const std::size_t n = std::min(wanted, stream.bytes.size() - stream.at);
    std::memcpy(out, stream.bytes.data() + stream.at, n);
    stream.at += n;
    return size ? n / size : 0;
  }
};

// Decodes with the reference decoder, which checks every page and header;
// the stream is cleared on every way out.
class VorbisDecoder {
 public:
  explicit VorbisDecoder(std::span<const std::uint8_t> bytes) : ov_(Library()), stream_{bytes} {
    // Without a seek callback the library treats the stream as unseekable, and without a close
    // callback it leaves the bytes to their owner.
    const ov_callbacks callbacks{&MemoryStream::Read, nullptr, nullptr, nullptr};
    if (ov_.ov_open_callbacks(&stream_, &file_, nullptr, 0, callbacks) < 0)
      throw DecodeError("not a readable Ogg Vorbis stream");  // the decoder cleared what it had made
  }
  ~VorbisDecoder() { ov_.ov_clear(&file_); }
  // The open file holds a pointer to stream_, so a copy would read through the wrong object and
  // clear the same decoder state twice.
  VorbisDecoder(const VorbisDecoder&) = delete;
  VorbisDecoder& operator=(const VorbisDecoder&) = delete;

  // Reads blocks until the stream ends and appends them to one sample vector. Call it once per
  // decoder, since the stream cannot go back.
  std::shared_ptr<AudioClip> Decode(std::string name) {
    const vorbis_info* info = ov_.ov_info(&file_, -1);
    const int channels = info->channels;
    const long rate = info->rate;
    if (channels != 1 && channels != 2) throw DecodeError(std::to_string(channels) + " channels (1 or 2 play)");
    if (rate <= 0 || rate > INT_MAX) throw DecodeError("a sample rate of " + std::to_string(rate));
    std::vector<std::int16_t> pcm;
    char buffer[8192];
    int link = 0;
    // The decoder reports a gap in the pages as a hole, and so it does the
    // seam of a chained stream: the next read tells which it was.
    bool hole = false;
    for (;;) {
      // Starts out as the current link, so a read that reports no section does not look like a
      // change of link.
      int section = link;
      // Asks for signed 16-bit samples in the machine's own byte order, so that the block can be
      // copied into the vector unchanged. The result is a count of bytes.
      const long n = ov_.ov_read(&file_, buffer, sizeof buffer, std::endian::native == std::endian::big, 2, 1, &section);
      if (n == OV_HOLE && !hole) {
        hole = true;
        continue;
      }
      if (n == 0 && !hole) break;
      // After a hole, only data from a new link is accepted as a seam. More data from the same
      // link, a second hole or the end of the stream means damage.
      if (n <= 0 || (hole && section == link))
        throw DecodeError("the Ogg Vorbis stream is damaged after " + std::to_string(pcm.size() / channels) + " samples");
      hole = false;
      if (section != link) {
        // A chained stream: one clip only while every link sounds alike.
        const vorbis_info* next = ov_.ov_info(&file_, -1);
        if (next->channels != channels || next->rate != rate)
          throw DecodeError("a chained stream changes its channels or rate");
        link = section;
      }
      // Keeps the total within int, which samples() returns; n bytes hold n / 2 samples.
      if (pcm.size() + n / 2 > static_cast<std::size_t>(INT_MAX)) throw DecodeError("longer than 2^31 samples");
      const std::size_t at = pcm.size();
      pcm.resize(at + n / 2);
      std::memcpy(pcm.data() + at, buffer, n / 2 * 2);
    }
    return std::make_shared<AudioClip>(std::move(name), channels, static_cast<int>(rate), std::move(pcm));
  }

 private:
  // A library that cannot be opened becomes a DecodeError, so it fails just this clip, with the
  // reason in its message.
  static const VorbisFileFunctions& Library() {
    std::string error;
    const VorbisFileFunctions* ov = VorbisFileLibrary().Get(error);
    if (!ov) throw DecodeError("Ogg Vorbis cannot be decoded: " + error);
    return *ov;
  }

  const VorbisFileFunctions& ov_;
  MemoryStream stream_;
  OggVorbis_File file_{};
};

}  // namespace

AudioClip::AudioClip(std::string name, int channels, int frequency, std::vector<std::int16_t> samples)
    : name(std::move(name)), channels_(channels), frequency_(frequency), pcm_(std::move(samples)) {}

// A clip that never got a device buffer has nothing to free here.
AudioClip::~AudioClip() {
  if (buffer_) AudioDevice::DeleteBuffer(buffer_);
}

// Writes to error only on failure; on success the caller's string is left as it was.
std::shared_ptr<AudioClip> AudioClip::Decode(std::span<const std::uint8_t> bytes, std::string name,
                                             std::string& error) {
  try {
    if (Tag(bytes, 0, "RIFF") && Tag(bytes, 8, "WAVE")) return DecodeWav(bytes, name);
    if (Tag(bytes, 0, "OggS")) return VorbisDecoder(bytes).Decode(name);
    throw DecodeError("neither WAV nor Ogg Vorbis");
  } catch (const DecodeError& e) {
    error = e.what();
    return nullptr;
  }
}

std::shared_ptr<AudioClip> AudioClip::Decode(std::span<const std::uint8_t> bytes, std::string name) {
  std::string error;
  auto clip = Decode(bytes, name, error);
  if (!clip) Log::Error("AudioClip " + name + ": " + error);
  return clip;
}

// The buffer is cached in a mutable member. A result of 0 is not remembered as final, so the next
// call tries again.
unsigned AudioClip::deviceBuffer() const {
  if (!buffer_) buffer_ = AudioDevice::Get().CreateBuffer(*this);
  return buffer_;
}

}  // namespace engine
