/*
 * Decodes a video held in memory into RGBA frames and 16-bit stereo sound. Open loads the
 * libraries, then builds a Stream, which joins a reader over the bytes, a demuxer and one decoder.
 * Next pulls a picture at a time from that Stream, while DecodeAudio runs a second Stream over the
 * same bytes, so neither disturbs the other's position. Both rest on Stream::Receive, which feeds
 * packets to the decoder until a frame comes out.
 */
#include "engine/video/VideoDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "engine/video/LibAvLibrary.h"

namespace engine {
namespace {

// Called once Open has opened the libraries.
const LibAvFunctions& Av() { return *LibAvLibrary().IfOpened(); }

// Checked only when a decoder is opened, so decoders already open go on working after Disable.
std::atomic<bool> disabled{false};

std::string Describe(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  Av().av_strerror(code, text, sizeof text);
  return text;
}

// Our callers report failures as playback errors; the library's own lines
// on stderr would only repeat them.
void QuietLibraryOnce() {
  // The log level is global to the library, so one call is enough, whichever thread opens a video
  // first.
  static std::once_flag once;
  std::call_once(once, [] { Av().av_log_set_level(AV_LOG_QUIET); });
}

// Lets the demuxer read and seek in memory as if in a file. Sharing ownership keeps the bytes
// alive as long as the reader.
struct MemoryReader {
  std::shared_ptr<const std::vector<std::uint8_t>> bytes;
  std::int64_t position = 0;

  static int Read(void* opaque, std::uint8_t* out, int size) {
    auto* self = static_cast<MemoryReader*>(opaque);
    // The end must be reported as AVERROR_EOF, not as 0 bytes. A short read is fine: with 100
    // bytes left and 65536 asked for, 100 are given.
    const auto left = static_cast<std::int64_t>(self->bytes->size()) - self->position;
    if (left <= 0) return AVERROR_EOF;
    const int n = static_cast<int>(std::min<std::int64_t>(left, size));
    std::memcpy(out, self->bytes->data() + self->position, n);
    self->position += n;
    return n;
  }
  static std::int64_t Seek(void* opaque, std::int64_t offset, int whence) {
    auto* self = static_cast<MemoryReader*>(opaque);
    const auto size = static_cast<std::int64_t>(self->bytes->size());
    // AVSEEK_FORCE is a flag added to the mode, so it is masked off first. AVSEEK_SIZE asks for
    // the length and must not move the position.
    switch (whence & ~AVSEEK_FORCE) {
      case AVSEEK_SIZE: return size;
      case SEEK_SET: self->position = offset; break;
      case SEEK_CUR: self->position += offset; break;
      case SEEK_END: self->position = size + offset; break;
      default: return -1;
    }
    // A seek past either end stops at that end, which keeps the offset used by Read within the
    // bytes.
    self->position = std::clamp<std::int64_t>(self->position, 0, size);
    return self->position;
  }
};

}  // namespace

// A demuxer over the bytes with a decoder for one of its streams.
struct VideoDecoder::Stream {
  // The I/O context keeps a pointer to this member, so a Stream must stay where it was built.
  MemoryReader reader;
  AVIOContext* io = nullptr;
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVPacket* packet = Av().av_packet_alloc();
  AVFrame* frame = Av().av_frame_alloc();
  SwsContext* scaler = nullptr;
  SwrContext* resampler = nullptr;
  int index = -1;
  bool flushing = false;

  // Also runs after a failed Open: members not reached are still null, which these functions
  // accept. The format context is closed before the I/O context it reads through, which it does
  // not free when supplied by the caller.
  ~Stream() {
    Av().sws_freeContext(scaler);
    Av().swr_free(&resampler);
    Av().av_frame_free(&frame);
    Av().av_packet_free(&packet);
    Av().avcodec_free_context(&codec);
    Av().avformat_close_input(&format);
    // The library may have replaced the buffer it was given, so the current one is freed rather
    // than the one first allocated.
    if (io) Av().av_freep(&io->buffer);
    Av().avio_context_free(&io);
  }

  bool Open(std::shared_ptr<const std::vector<std::uint8_t>> bytes, AVMediaType type, std::string& error) {
    reader.bytes = std::move(bytes);
    constexpr int kBufferSize = 64 * 1024;
    auto* buffer = static_cast<std::uint8_t*>(Av().av_malloc(kBufferSize));
    io = Av().avio_alloc_context(buffer, kBufferSize, 0, &reader, &MemoryReader::Read, nullptr, &MemoryReader::Seek);
    format = Av().avformat_alloc_context();
    // Set before opening, so that the demuxer reads through the callbacks and needs no file name.
    format->pb = io;
    if (int code = Av().avformat_open_input(&format, nullptr, nullptr, nullptr); code < 0) {
      error = "not a video file: " + Describe(code);
      return false;  // the failed open freed the format context
    }
    if (int code = Av().avformat_find_stream_info(format, nullptr); code < 0) {
      error = "unreadable streams: " + Describe(code);
      return false;
    }
    const AVCodec* decoder = nullptr;
    index = Av().av_find_best_stream(format, type, -1, -1, &decoder, 0);
    if (index < 0) {
      error = type == AVMEDIA_TYPE_VIDEO ? "no video stream" : "no audio stream";
      return false;
    }
    codec = Av().avcodec_alloc_context3(decoder);
    // The decoder needs the stream's size, format and extra data before it is opened.
    Av().avcodec_parameters_to_context(codec, format->streams[index]->codecpar);
    codec->thread_count = 0;  // as many as the machine has
    if (int code = Av().avcodec_open2(codec, decoder, nullptr); code < 0) {
      error = std::string("cannot decode ") + decoder->name + ": " + Describe(code);
      return false;
    }
    return true;
  }

  // The next decoded frame of the stream: 1, 0 at the end, < 0 on an error.
  int Receive(std::string& error) {
    // Asks for a frame first and reads another packet only when the decoder wants input, since one
    // packet may yield no frame or several.
    for (;;) {
      int code = Av().avcodec_receive_frame(codec, frame);
      if (code == 0) return 1;
      if (code == AVERROR_EOF) return 0;
      if (code != AVERROR(EAGAIN)) {
        error = "damaged frame: " + Describe(code);
        return -1;
      }
      // Nothing is left to feed once the end was sent, so a further request for input counts as
      // the end instead of looping.
      if (flushing) return 0;
      code = Av().av_read_frame(format, packet);
      if (code == AVERROR_EOF) {
        flushing = true;
        // A null packet tells the decoder that no more input follows, so it releases the frames it
        // was holding back.
        Av().avcodec_send_packet(codec, nullptr);
        continue;
      }
      if (code < 0) {
        error = "damaged file: " + Describe(code);
        return -1;
      }
      // Comes before the stream check because packets of the other streams count towards the end
      // too, and before the unref that clears the packet.
      NoteEnd(*packet);
      if (packet->stream_index == index) code = Av().avcodec_send_packet(codec, packet);
      Av().av_packet_unref(packet);
      if (code < 0 && code != AVERROR(EAGAIN)) {
        error = "damaged packet: " + Describe(code);
        return -1;
      }
    }
  }

  // Where the packets read so far reach, in seconds of any stream.
  double end = 0;
  // Takes the furthest end seen, since packets may not arrive in order of presentation. With a
  // time base of 1/1000 and start 0, a packet at 4960 lasting 40 reaches 5.0 s.
  void NoteEnd(const AVPacket& p) {
    const AVStream* s = format->streams[p.stream_index];
    const std::int64_t at = p.pts != AV_NOPTS_VALUE ? p.pts : p.dts;
    if (at == AV_NOPTS_VALUE) return;
    const std::int64_t start = s->start_time == AV_NOPTS_VALUE ? 0 : s->start_time;
    end = std::max(end, static_cast<double>(at - start + p.duration) * av_q2d(s->time_base));
  }

  // Measures from the stream's own start: with a time base of 1/90000 and start 90000, timestamp
  // 180000 is 1.0 s. A missing timestamp gives 0.
  double Seconds(std::int64_t timestamp) const {
    if (timestamp == AV_NOPTS_VALUE) return 0;
    const AVStream* s = format->streams[index];
    const std::int64_t start = s->start_time == AV_NOPTS_VALUE ? 0 : s->start_time;
    return static_cast<double>(timestamp - start) * av_q2d(s->time_base);
  }
};

std::unique_ptr<VideoDecoder> VideoDecoder::Open(std::shared_ptr<const std::vector<std::uint8_t>> bytes,
                                                 std::string& error) {
  if (disabled.load()) {
    error = "video is off in this run";
    return nullptr;
  }
  // Must come before a Stream is made, whose member initialisers already call into the libraries.
  if (!LibAvLibrary().Get(error)) {
    error = "video cannot be decoded: " + error;
    return nullptr;
  }
  QuietLibraryOnce();
  std::unique_ptr<VideoDecoder> decoder(new VideoDecoder);
  // Kept so that DecodeAudio can open the same bytes again.
  decoder->bytes_ = bytes;
  decoder->video_ = std::make_unique<Stream>();
  if (!decoder->video_->Open(std::move(bytes), AVMEDIA_TYPE_VIDEO, error)) return nullptr;
  const AVFormatContext* format = decoder->video_->format;
  // Counted in microseconds: 2500000 becomes 2.5 s. An unknown length is negative and leaves
  // duration_ alone, which turns off the cut-off check in Next.
  if (format->duration > 0) decoder->duration_ = static_cast<double>(format->duration) / AV_TIME_BASE;
  return decoder;
}

void VideoDecoder::Disable() { disabled.store(true); }

// Defined here because destroying the Stream needs its full type, which only this file has.
VideoDecoder::~VideoDecoder() = default;

int VideoDecoder::width() const { return video_->codec->width; }
int VideoDecoder::height() const { return video_->codec->height; }

VideoDecoder::Result VideoDecoder::Next(VideoFrame& frame, std::string& error) {
  Stream& s = *video_;
  const int got = s.Receive(error);
  if (got < 0) return Result::Error;
  if (got == 0) {
    // A cut-off file can end cleanly at a cluster boundary: what it stated
    // as its length tells, against where any stream's packets reached (the
    // sound may outlast the picture). Half a second covers lengths rounded up.
    if (duration_ > 0 && s.end + 0.5 < duration_) {
      error = "the file ends at " + std::to_string(s.end) + " s of " + std::to_string(duration_) + " s";
      return Result::Error;
    }
    return Result::End;
  }
  AVFrame* f = s.frame;
  frame.width = f->width;
  frame.height = f->height;
  frame.time = s.Seconds(f->best_effort_timestamp);
  // Returns the same scaler while size and pixel format stay the same, and replaces it if they
  // change mid-stream.
  s.scaler = Av().sws_getCachedContext(s.scaler, f->width, f->height, static_cast<AVPixelFormat>(f->format), f->width,
                                  f->height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  frame.rgba.resize(static_cast<std::size_t>(f->width) * f->height * 4);
  // Written bottom row first, as devices take textures.
  std::uint8_t* planes[1] = {frame.rgba.data() + static_cast<std::size_t>(f->height - 1) * f->width * 4};
  // The negative stride walks upwards from the last row: for a 4x3 frame the rows are written at
  // bytes 32, 16 and 0.
  int strides[1] = {-f->width * 4};
  Av().sws_scale(s.scaler, f->data, f->linesize, 0, f->height, planes, strides);
  Av().av_frame_unref(f);
  return Result::Frame;
}

// Returns the whole sound as interleaved left and right samples at the file's own rate. No usable
// sound stream gives an empty result without setting `error`.
std::vector<std::int16_t> VideoDecoder::DecodeAudio(int& frequency, std::string& error) {
  std::vector<std::int16_t> pcm;
  Stream s;
  std::string ignored;
  if (!s.Open(bytes_, AVMEDIA_TYPE_AUDIO, ignored)) return pcm;  // a silent video
  frequency = s.codec->sample_rate;
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  if (Av().swr_alloc_set_opts2(&s.resampler, &stereo, AV_SAMPLE_FMT_S16, frequency, &s.codec->ch_layout,
                          s.codec->sample_fmt, s.codec->sample_rate, 0, nullptr) < 0 ||
      Av().swr_init(s.resampler) < 0) {
    error = "cannot convert the sound";
    return {};
  }
  int got;
  while ((got = s.Receive(error)) > 0) {
    // This is an upper bound, so the vector grows to it and is then cut to what was made: 1024
    // samples leave 2048 values, two per sample.
    const int room = Av().swr_get_out_samples(s.resampler, s.frame->nb_samples);
    const std::size_t at = pcm.size();
    pcm.resize(at + static_cast<std::size_t>(room) * 2);
    auto* out = reinterpret_cast<std::uint8_t*>(pcm.data() + at);
    const int made = Av().swr_convert(s.resampler, &out, room, const_cast<const std::uint8_t**>(s.frame->extended_data),
                                 s.frame->nb_samples);
    pcm.resize(at + static_cast<std::size_t>(std::max(made, 0)) * 2);
    Av().av_frame_unref(s.frame);
  }
  // Sound decoded before an error is dropped rather than returned in part.
  if (got < 0) return {};
  return pcm;
}

}  // namespace engine
