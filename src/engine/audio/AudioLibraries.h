#pragma once
// OpenAL Soft and libvorbisfile, opened when the first sound plays or the
// first Ogg Vorbis clip is decoded: a run that plays nothing (one that draws
// nothing, a server's client) loads neither them nor the sound servers'
// libraries they bring.
#include <AL/al.h>
#include <AL/alc.h>
#include <vorbis/vorbisfile.h>

#include "engine/core/SharedLibrary.h"

#define HOLMFAST_OPENAL_FUNCTIONS(X)                                                                         \
  X(alcOpenDevice) X(alcCloseDevice) X(alcCreateContext) X(alcDestroyContext) X(alcMakeContextCurrent)       \
  X(alcIsExtensionPresent) X(alcGetProcAddress) X(alIsExtensionPresent) X(alEnable) X(alGetError)            \
  X(alGenBuffers) X(alBufferData) X(alDeleteBuffers) X(alGenSources) X(alDeleteSources) X(alSourcePlay)      \
  X(alSourceStop) X(alSourcePause) X(alSourcei) X(alSourcef) X(alSourcefv) X(alDistanceModel) X(alListenerf) \
  X(alListenerfv)

#define HOLMFAST_VORBISFILE_FUNCTIONS(X) X(ov_open_callbacks) X(ov_clear) X(ov_info) X(ov_read)

namespace engine {

struct OpenAlFunctions {
  HOLMFAST_OPENAL_FUNCTIONS(HOLMFAST_LIBRARY_FUNCTION)
};

struct VorbisFileFunctions {
  HOLMFAST_VORBISFILE_FUNCTIONS(HOLMFAST_LIBRARY_FUNCTION)
};

LibraryTable<OpenAlFunctions>& OpenAlLibrary();
LibraryTable<VorbisFileFunctions>& VorbisFileLibrary();

}  // namespace engine
