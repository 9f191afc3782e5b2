#pragma once
// FFmpeg's libavformat, libavcodec, libswscale and libswresample (and
// libavutil), opened when the first video is opened: they bring well over a
// hundred shared libraries of codecs, which a run that plays no video (and
// one that draws nothing) should not load at start.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "engine/core/SharedLibrary.h"

#define HOLMFAST_LIBAV_FUNCTIONS(X) \
  X(av_find_best_stream) X(av_frame_alloc) X(av_frame_free) X(av_frame_unref) X(av_freep) \
  X(av_log_set_level) X(av_malloc) X(av_packet_alloc) X(av_packet_free) X(av_packet_unref) \
  X(av_read_frame) X(av_strerror) X(avcodec_alloc_context3) X(avcodec_free_context) X(avcodec_open2) \
  X(avcodec_parameters_to_context) X(avcodec_receive_frame) X(avcodec_send_packet) \
  X(avformat_alloc_context) X(avformat_close_input) X(avformat_find_stream_info) \
  X(avformat_open_input) X(avio_alloc_context) X(avio_context_free) X(swr_alloc_set_opts2) \
  X(swr_convert) X(swr_free) X(swr_get_out_samples) X(swr_init) X(sws_freeContext) \
  X(sws_getCachedContext) X(sws_scale)

namespace engine {

struct LibAvFunctions {
  HOLMFAST_LIBAV_FUNCTIONS(HOLMFAST_LIBRARY_FUNCTION)
};

LibraryTable<LibAvFunctions>& LibAvLibrary();

}  // namespace engine
