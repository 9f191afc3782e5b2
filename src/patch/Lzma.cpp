/*
 * Compresses and expands LZMA-alone data, in memory and between files. Each public method pairs a
 * byte source (SpanInput or FileInput) with an output callback and calls Encode or Decode, which
 * set up a raw liblzma coder and let Pump drive it. The raw coder knows nothing of the 13-byte
 * header: Encode writes it ahead of the stream, while the decoding methods parse it and give
 * Decode an input already positioned behind it. File targets are committed after the coder has
 * finished without an exception, so a failed run does not reach Commit.
 */
#include "patch/Lzma.h"

#include <lzma.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <system_error>

#include "engine/io/Files.h"

namespace Holmfast {

// A generous linear bound: 100 stream bytes allow 100 * 8192 + 65536 = 884736 output bytes, and
// the slack keeps very short streams from being refused.
std::uint64_t lzma_form::MaxLengthFor(std::uint64_t streamBytes) {
  constexpr std::uint64_t kPerByte = 8192, kSlack = 65536;
  // Dividing the limit instead of multiplying the input keeps the test itself from overflowing.
  // Past it the bound saturates at the largest 64-bit value, which no length exceeds.
  if (streamBytes > (~std::uint64_t{0} - kSlack) / kPerByte) return ~std::uint64_t{0};
  return streamBytes * kPerByte + kSlack;
}

namespace {

// Used both for the pieces read from a file and for the coder's output buffer in Pump.
constexpr std::size_t kBufferSize = 64 * 1024;
// What a decoder reserves up front; beyond it the output grows as it is produced.
constexpr std::uint64_t kMaxReserve = 64u << 20;

using Output = std::function<void(const std::uint8_t*, std::size_t)>;

class Input {
 public:
  virtual ~Input() = default;
  // The next chunk; empty at the end.
  virtual std::span<const std::uint8_t> Next() = 0;
};

class SpanInput final : public Input {
 public:
  explicit SpanInput(std::span<const std::uint8_t> data) : data_(data) {}
  // Hands out the whole span once and leaves an empty one behind, so the second call reports the
  // end.
  std::span<const std::uint8_t> Next() override { return std::exchange(data_, {}); }

 private:
  std::span<const std::uint8_t> data_;
};

class FileInput final : public Input {
 public:
  explicit FileInput(const std::string& path) : path_(path), buffer_(kBufferSize) {
    file_ = std::fopen(path.c_str(), "rb");
    // Throwing here skips the destructor, so fclose never gets a null file.
    if (!file_) throw std::system_error(errno, std::generic_category(), "cannot open " + path);
  }
  ~FileInput() override { std::fclose(file_); }
  // The returned span points into buffer_ and is overwritten by the next call. Pump therefore asks
  // for more only once the coder has used up the previous chunk.
  std::span<const std::uint8_t> Next() override {
    std::size_t n = std::fread(buffer_.data(), 1, buffer_.size(), file_);
    if (n == 0 && std::ferror(file_)) throw std::system_error(EIO, std::generic_category(), "cannot read " + path_);
    return {buffer_.data(), n};
  }
  // Exactly `count` bytes, or fewer at the end of the file.
  std::size_t Read(std::uint8_t* out, std::size_t count) { return std::fread(out, 1, count, file_); }

 private:
  std::string path_;
  std::FILE* file_ = nullptr;
  std::vector<std::uint8_t> buffer_;
};

// Frees the coder's memory on every way out, exceptions included. LZMA_STREAM_INIT makes lzma_end
// valid even when starting the coder failed.
struct Coder {
  lzma_stream stream = LZMA_STREAM_INIT;
  ~Coder() { lzma_end(&stream); }
};

std::string Reason(lzma_ret code) {
  switch (code) {
    case LZMA_MEM_ERROR: return "out of memory";
    case LZMA_OPTIONS_ERROR: return "unsupported coder properties";
    case LZMA_DATA_ERROR: return "corrupt stream";
    case LZMA_BUF_ERROR: return "stream ends too early";
    default: return "coder error " + std::to_string(static_cast<int>(code));
  }
}

// Runs the coder over the whole input; returns how it stopped.
lzma_ret Pump(lzma_stream& s, Input& in, const Output& out, CodeProgress* progress) {
  std::vector<std::uint8_t> buffer(kBufferSize);
  s.next_out = buffer.data();
  s.avail_out = buffer.size();
  // Once set it stays set: Next is not called again and the action remains LZMA_FINISH, as liblzma
  // does not allow a return to LZMA_RUN.
  bool end = false;
  for (;;) {
    if (s.avail_in == 0 && !end) {
      auto chunk = in.Next();
      end = chunk.empty();
      s.next_in = chunk.data();
      s.avail_in = chunk.size();
    }
    // A truncated stream cannot loop forever: with no input left and no progress possible,
    // lzma_code ends with LZMA_BUF_ERROR.
    lzma_ret result = lzma_code(&s, end ? LZMA_FINISH : LZMA_RUN);
    // Output is handed on when the buffer is full or the coder stops, so the last partial piece is
    // not lost. 100000 bytes arrive as 65536 and then 34464.
    if (s.avail_out == 0 || result != LZMA_OK) {
      out(buffer.data(), buffer.size() - s.avail_out);
      s.next_out = buffer.data();
      s.avail_out = buffer.size();
    }
    if (progress) progress->SetProgress(static_cast<std::int64_t>(s.total_in), static_cast<std::int64_t>(s.total_out));
    if (result != LZMA_OK) return result;
  }
}

// `size` must be the exact input length, because it goes into the header before a single input
// byte is read.
void Encode(Input& in, std::uint64_t size, const Output& out, CodeProgress* progress) {
  const LzmaHeader header{.length = size};
  lzma_options_lzma options;
  // The preset fills every option, so the fields not set below have valid values. A true result
  // means failure.
  if (lzma_lzma_preset(&options, LZMA_PRESET_DEFAULT)) throw LzmaError("LZMA: no default encoder settings");
  options.dict_size = header.dictionarySize;
  options.lc = header.lc();
  options.lp = header.lp();
  options.pb = header.pb();
  options.mode = LZMA_MODE_NORMAL;
  options.nice_len = lzma_form::kFastBytes;
  options.mf = LZMA_MF_BT4;
  // Zero lets liblzma derive the search depth from the match finder and nice_len.
  options.depth = 0;
  // Without LZMA_LZMA1EXT_ALLOW_EOPM the stream ends without an end marker;
  // the length in the header says where it ends.
  options.ext_flags = 0;
  lzma_set_ext_size(options, size);
  const lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};

  const auto headerBytes = header.Write();
  out(headerBytes.data(), headerBytes.size());

  Coder coder;
  if (lzma_ret r = lzma_raw_encoder(&coder.stream, filters); r != LZMA_OK)
    throw LzmaError("LZMA: cannot start the encoder: " + Reason(r));
  if (lzma_ret r = Pump(coder.stream, in, out, progress); r != LZMA_STREAM_END)
    throw LzmaError("LZMA: compression failed: " + Reason(r));
  // The header already carries `size`; any other count would leave a recorded length that does not
  // fit the stream. This catches a file that changed after its size was taken.
  if (coder.stream.total_in != size)
    throw LzmaError("LZMA: the input changed while it was compressed (" + std::to_string(coder.stream.total_in) +
                    " bytes instead of " + std::to_string(size) + ")");
}

// Decodes the stream after `header`; `streamBytes` is how much follows it.
void Decode(const LzmaHeader& header, Input& in, std::uint64_t streamBytes, const Output& out,
            CodeProgress* progress) {
  if (!header.propertiesInRange())
    throw LzmaError("LZMA: bad properties byte " + std::to_string(header.properties));
  lzma_options_lzma options{};
  options.lc = header.lc();
  options.lp = header.lp();
  options.pb = header.pb();
  // The properties byte can express lc 8 with lp 4, but liblzma accepts a sum of at most 4.
  // Testing it here gives an error that names the values.
  if (options.lc + options.lp > LZMA_LCLP_MAX)
    throw LzmaError("LZMA: unsupported properties lc " + std::to_string(options.lc) + ", lp " + std::to_string(options.lp));

  const std::uint64_t lengthField = header.length;
  const bool known = !header.lengthUnknown();
  const std::uint64_t limit = lzma_form::MaxLengthFor(streamBytes);
  // This leaves the values with the top bit set that are not the all-ones "unknown" mark.
  if (known && !header.knownLength()) throw LzmaError("LZMA: negative length in the header");
  // A 10-byte stream may claim at most 147456 bytes. The check runs before the decoder allocates
  // anything.
  if (known && lengthField > limit)
    throw LzmaError("LZMA: recorded length " + std::to_string(lengthField) + " cannot come from a stream of " +
                    std::to_string(streamBytes) + " bytes");

  // A dictionary larger than the whole output is never used; a damaged
  // dictionary size must not make us allocate it.
  const std::uint64_t useful = std::max<std::uint64_t>(LZMA_DICT_SIZE_MIN, known ? lengthField : limit);
  // A recorded length of 1 MiB cuts a 4 GiB dictionary claim down to 1 MiB, and a length of 100
  // still gets the minimum of 4096. `useful` is never below that minimum, which keeps the clamp
  // bounds in order, and the UINT32_MAX cap makes the cast lossless.
  options.dict_size = static_cast<std::uint32_t>(
      std::clamp<std::uint64_t>(header.dictionarySize, LZMA_DICT_SIZE_MIN, std::min<std::uint64_t>(useful, UINT32_MAX)));
  // With a known length an end marker may still follow it (other encoders
  // write one); with an unknown length the marker is required.
  options.ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
  // The unknown length can be passed as stored, since liblzma uses the same all-ones value for an
  // unknown size.
  lzma_set_ext_size(options, lengthField);
  const lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};

  Coder coder;
  if (lzma_ret r = lzma_raw_decoder(&coder.stream, filters); r != LZMA_OK)
    throw LzmaError("LZMA: cannot start the decoder: " + Reason(r));
  lzma_ret r = Pump(coder.stream, in, out, progress);
  const std::uint64_t produced = coder.stream.total_out;
  if (r == LZMA_STREAM_END && (!known || produced == lengthField)) return;
  if (r == LZMA_BUF_ERROR || r == LZMA_STREAM_END) {
    // All the bytes came out but the coder did not end properly, so the damage lies in the
    // stream's tail.
    if (known && produced == lengthField) throw LzmaError("LZMA: corrupt stream end after " + std::to_string(produced) + " bytes");
    if (known)
      throw LzmaError("LZMA: stream ends before its recorded length (" + std::to_string(produced) + " of " +
                      std::to_string(lengthField) + " bytes)");
    throw LzmaError("LZMA: stream ends before its end marker (after " + std::to_string(produced) + " bytes)");
  }
  throw LzmaError("LZMA: " + Reason(r) + " after " + std::to_string(produced) + " bytes");
}

// Parse fails only for short input, so after this call taking the header off a span stays in
// range.
LzmaHeader ParseHeader(std::span<const std::uint8_t> bytes) {
  if (auto header = LzmaHeader::Parse(bytes)) return *header;
  throw LzmaError("LZMA: " + std::to_string(bytes.size()) + " bytes are shorter than the 13-byte header");
}

}  // namespace

std::vector<std::uint8_t> LZMAHelper::Compress(std::span<const std::uint8_t> data, CodeProgress* progress) {
  std::vector<std::uint8_t> result;
  // Half the input is only a guess; the vector grows when data compresses less well.
  result.reserve(lzma_form::kHeaderSize + data.size() / 2 + 64);
  SpanInput in(data);
  Encode(in, data.size(), [&](const std::uint8_t* p, std::size_t n) { result.insert(result.end(), p, p + n); },
         progress);
  return result;
}

std::vector<std::uint8_t> LZMAHelper::Decompress(std::span<const std::uint8_t> data, CodeProgress* progress) {
  const LzmaHeader header = ParseHeader(data);
  std::vector<std::uint8_t> result;
  // Read once, so the checks and their messages use one value throughout the decode.
  const std::uint64_t ceiling = maxDecodedBytes;
  const auto overCeiling = [ceiling](const std::string& what) {
    return LzmaError("LZMA: " + what + " is above the in-memory ceiling of " + std::to_string(ceiling) +
                     " bytes; decode it to a file");
  };
  if (const auto length = header.knownLength()) {
    // A length the stream could not produce is the decoder's error to report.
    const std::uint64_t possible = lzma_form::MaxLengthFor(data.size());
    if (*length <= possible && *length > ceiling) throw overCeiling("the recorded length " + std::to_string(*length));
    // The smallest of the three wins: a believable length of 200 MiB reserves 64 MiB, and the rest
    // grows with the output.
    result.reserve(static_cast<std::size_t>(std::min({*length, kMaxReserve, possible})));
  }
  SpanInput in(data.subspan(lzma_form::kHeaderSize));
  Decode(header, in, data.size() - lzma_form::kHeaderSize,
         [&](const std::uint8_t* p, std::size_t n) {
           // Catches streams of unknown length, which skip the early check. It runs before the
           // insert, so the result never passes the ceiling.
           if (result.size() + n > ceiling) throw overCeiling("the output");
           result.insert(result.end(), p, p + n);
         },
         progress);
  return result;
}

std::int64_t LZMAHelper::CompressFile(const std::string& inPath, const std::string& outPath, CodeProgress* progress) {
  const auto size = std::filesystem::file_size(inPath);
  FileInput in(inPath);
  // Created after the input is open, so a missing input fails before the target is involved.
  engine::files::ReplacingFile out(outPath);
  Encode(in, size, [&](const std::uint8_t* p, std::size_t n) { out.Write(p, n); }, progress);
  out.Commit();
  return static_cast<std::int64_t>(size);
}

void LZMAHelper::DecompressFile(const std::string& inPath, const std::string& outPath, CodeProgress* progress) {
  const auto size = std::filesystem::file_size(inPath);
  FileInput in(inPath);
  std::uint8_t headerBytes[lzma_form::kHeaderSize];
  // Reading the header moves the file position, so Next continues at byte 13. A 5-byte file yields
  // a 5-byte span and fails here, before the output is created.
  const LzmaHeader header = ParseHeader({headerBytes, in.Read(headerBytes, sizeof headerBytes)});
  engine::files::ReplacingFile out(outPath);
  Decode(header, in, size - lzma_form::kHeaderSize, [&](const std::uint8_t* p, std::size_t n) { out.Write(p, n); },
         progress);
  out.Commit();
}

void LZMAHelper::DecompressToFile(std::span<const std::uint8_t> data, const std::string& outPath,
                                  CodeProgress* progress, const engine::files::DiskSync* sync) {
  // A header that is too short throws before the output file is set up.
  const LzmaHeader header = ParseHeader(data);
  SpanInput in(data.subspan(lzma_form::kHeaderSize));
  engine::files::ReplacingFile out(outPath, sync);
  Decode(header, in, data.size() - lzma_form::kHeaderSize,
         [&](const std::uint8_t* p, std::size_t n) { out.Write(p, n); }, progress);
  out.Commit();
}

}  // namespace Holmfast
