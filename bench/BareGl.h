#pragma once
// What the benchmarks' bare OpenGL loops share: the floor an engine frame is
// measured against. A shader's program built straight from its sources, a
// frame set up as the device sets up a transparent shader's draws, the
// engine's vertex layout, and the time of a frame.
#include <epoxy/gl.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/platform/egl/EglContext.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/Shader.h"

namespace bench {

// Two rasteriser threads unless the caller chose; llvmpipe reads this once,
// when the process makes its first context.
inline void DefaultRasteriserThreads() { setenv("LP_NUM_THREADS", "2", 0); }

// The shader's program, its attributes where the device binds them.
inline GLuint BareProgram(const engine::Shader& shader) {
  auto compile = [](GLenum stage, const std::string& body) {
    GLuint s = glCreateShader(stage);
    const std::string source = engine::GlDevice::VersionLine(engine::GlApi::Desktop33) + body;
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    return s;
  };
  GLuint program = glCreateProgram();
  glAttachShader(program, compile(GL_VERTEX_SHADER, shader.vertexSource()));
  glAttachShader(program, compile(GL_FRAGMENT_SHADER, shader.fragmentSource()));
  glBindAttribLocation(program, 0, "a_Position");
  glBindAttribLocation(program, 1, "a_TexCoord");
  glBindAttribLocation(program, 2, "a_Color");
  glLinkProgram(program);
  return program;
}

// RGBA pixels, linearly filtered.
inline GLuint BareTexture(int width, int height, const std::uint8_t* pixels) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  return texture;
}

// Clears the context's screen and readies the program as a transparent
// shader draws: alpha blended, depth tested but not written, its texture
// on unit 0.
inline void BareFrameStart(const engine::EglContext& context, GLuint program, GLuint texture,
                           const engine::Matrix4x4& mvp) {
  glBindFramebuffer(GL_FRAMEBUFFER, context.framebuffer());
  glViewport(0, 0, context.width(), context.height());
  glClearColor(0, 0, 0, 1);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glUseProgram(program);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glUniformMatrix4fv(glGetUniformLocation(program, "u_MatrixMVP"), 1, GL_FALSE, mvp.m);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  glUniform1i(glGetUniformLocation(program, "_MainTex"), 0);
}

// The bound array buffer read as engine::Vertex, in the device's attributes.
inline void BareVertexLayout() {
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glEnableVertexAttribArray(2);
  using engine::Vertex;
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                        reinterpret_cast<void*>(offsetof(Vertex, color)));
}

template <class F>
double SecondsPerFrame(F&& frame, std::int64_t frames) {
  auto start = std::chrono::steady_clock::now();
  for (std::int64_t i = 0; i < frames; ++i) frame();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / static_cast<double>(frames);
}

}  // namespace bench
