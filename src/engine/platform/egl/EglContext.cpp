/*
 * Creates an OpenGL context that has no EGL surface and draws into a framebuffer object made of
 * two renderbuffers. Create goes from display to API, config, context and framebuffer, and each
 * step needs the one before it. The object is filled in as the steps succeed, so an early return
 * lets the destructor release just what exists. CreateDevice hands the framebuffer and its size to
 * the device as its screen.
 */
#include "engine/platform/egl/EglContext.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <cstdio>

namespace engine {
namespace {

// Call it right after the failing EGL call: eglGetError reports the latest call's status and
// resets it.
std::string EglError(const char* what) {
  char text[64];
  std::snprintf(text, sizeof text, "%s failed (EGL error 0x%04x)", what, static_cast<unsigned>(eglGetError()));
  return text;
}

}  // namespace

std::unique_ptr<EglContext> EglContext::Create(GlApi api, int width, int height, std::string& error) {
  // The surfaceless platform is asked for by name: the default display
  // needs a window system, which a headless machine lacks.
  if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
    error = "EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)";
    return nullptr;
  }
  // The extension's entry point: libepoxy resolves the EGL 1.5 one only
  // once a display exists to tell the version.
  EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  EGLint major = 0, minor = 0;
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
    error = EglError("eglInitialize on the surfaceless platform");
    return nullptr;
  }
  const bool es = api == GlApi::Es30;
  std::unique_ptr<EglContext> self(new EglContext);
  self->api_ = api;
  self->width_ = width;
  self->height_ = height;
  self->display_ = display;
  // The bound API is per-thread state that eglCreateContext reads, so it has to be bound before
  // the context is created.
  if (!eglBindAPI(es ? EGL_OPENGL_ES_API : EGL_OPENGL_API)) {
    error = EglError("eglBindAPI");
    return nullptr;
  }
  // The surface type must be given as 0: left out, it defaults to EGL_WINDOW_BIT, and configs
  // without window support would not match.
  const EGLint configAttributes[] = {EGL_SURFACE_TYPE, 0, EGL_RENDERABLE_TYPE,
                                     es ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint configs = 0;
  // Finding no config is not an EGL error, so the call can succeed with a count of 0; the message
  // then shows 0x3000, EGL_SUCCESS.
  if (!eglChooseConfig(display, configAttributes, &config, 1, &configs) || configs == 0) {
    error = EglError(es ? "eglChooseConfig for OpenGL ES 3" : "eglChooseConfig for OpenGL");
    return nullptr;
  }
  const EGLint desktop[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
                            EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
  const EGLint mobile[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, es ? mobile : desktop);
  if (context == EGL_NO_CONTEXT) {
    error = EglError(es ? "eglCreateContext for OpenGL ES 3.0" : "eglCreateContext for OpenGL 3.3 core");
    return nullptr;
  }
  // Stored before eglMakeCurrent, so that the destructor destroys the context if making it current
  // fails.
  self->context_ = context;
  if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
    error = EglError("eglMakeCurrent without a surface");
    return nullptr;
  }

  // GL calls work only from here on, with the context current. The array is used twice: first for
  // the framebuffer's id, then for the two renderbuffers.
  GLuint ids[2] = {};
  glGenFramebuffers(1, ids);
  self->framebuffer_ = ids[0];
  glGenRenderbuffers(2, ids);
  self->colourBuffer_ = ids[0];
  self->depthBuffer_ = ids[1];
  glBindFramebuffer(GL_FRAMEBUFFER, self->framebuffer_);
  glBindRenderbuffer(GL_RENDERBUFFER, self->colourBuffer_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, self->colourBuffer_);
  glBindRenderbuffer(GL_RENDERBUFFER, self->depthBuffer_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, self->depthBuffer_);
  // The framebuffer stays bound on success. On failure the ids are already stored, so the
  // destructor deletes them.
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    error = "the off-screen framebuffer is incomplete";
    return nullptr;
  }
  return self;
}

EglContext::~EglContext() {
  auto display = static_cast<EGLDisplay>(display_);
  if (context_) {
    // The GL objects go first, while there is still a context to delete them in. A framebuffer id
    // of 0 means Create stopped before making any.
    if (framebuffer_) {
      GLuint renderbuffers[2] = {colourBuffer_, depthBuffer_};
      glDeleteRenderbuffers(2, renderbuffers);
      GLuint framebuffer = framebuffer_;
      glDeleteFramebuffers(1, &framebuffer);
    }
    // A context that is still current is only marked for deletion by eglDestroyContext, so it is
    // released first.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, static_cast<EGLContext>(context_));
  }
  // The display is left initialised: EGL shares it per process, and other
  // contexts of this process may still use it.
}

std::shared_ptr<GlDevice> EglContext::CreateDevice() const {
  return std::make_shared<GlDevice>(api_, framebuffer_, width_, height_);
}

}  // namespace engine
