// The peer of the player's first drawn frame and of its memory: a bare EGL
// surfaceless context, OpenGL 3.3 core as the player asks for, a framebuffer
// of the player's default screen size, one clear, and a finish. Nothing but
// libEGL; the GL functions come from eglGetProcAddress.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>

namespace {

template <class F>
F Gl(const char* name) {
  return reinterpret_cast<F>(eglGetProcAddress(name));
}

int Fail(const char* what) {
  std::fprintf(stderr, "bare-egl-clear: %s failed (EGL error 0x%04x)\n", what, static_cast<unsigned>(eglGetError()));
  return 1;
}

}  // namespace

int main() {
  auto getPlatformDisplay = Gl<PFNEGLGETPLATFORMDISPLAYEXTPROC>("eglGetPlatformDisplayEXT");
  if (!getPlatformDisplay) return Fail("eglGetPlatformDisplayEXT");
  EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) return Fail("eglInitialize");
  if (!eglBindAPI(EGL_OPENGL_API)) return Fail("eglBindAPI");
  const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                               EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
  EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
  if (context == EGL_NO_CONTEXT) return Fail("eglCreateContext");
  if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) return Fail("eglMakeCurrent");

  const int width = 1280, height = 720;
  GLuint framebuffer = 0, colour = 0;
  Gl<PFNGLGENFRAMEBUFFERSPROC>("glGenFramebuffers")(1, &framebuffer);
  Gl<PFNGLBINDFRAMEBUFFERPROC>("glBindFramebuffer")(GL_FRAMEBUFFER, framebuffer);
  Gl<PFNGLGENRENDERBUFFERSPROC>("glGenRenderbuffers")(1, &colour);
  Gl<PFNGLBINDRENDERBUFFERPROC>("glBindRenderbuffer")(GL_RENDERBUFFER, colour);
  Gl<PFNGLRENDERBUFFERSTORAGEPROC>("glRenderbufferStorage")(GL_RENDERBUFFER, GL_RGBA8, width, height);
  Gl<PFNGLFRAMEBUFFERRENDERBUFFERPROC>("glFramebufferRenderbuffer")(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                                                    GL_RENDERBUFFER, colour);
  Gl<void (*)(GLint, GLint, GLsizei, GLsizei)>("glViewport")(0, 0, width, height);
  Gl<void (*)(GLfloat, GLfloat, GLfloat, GLfloat)>("glClearColor")(0, 0, 0, 1);
  Gl<void (*)(GLbitfield)>("glClear")(GL_COLOR_BUFFER_BIT);
  Gl<void (*)()>("glFinish")();

  eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroyContext(display, context);
  eglTerminate(display);
  return 0;
}
